#pragma once
// Reads of products: the search, the counters, one by id, the products of an import process
// (with their images).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct QueryProductsArgs;
}  // namespace kestrune::models

namespace kestrune::services::query_products_service {

using ProductWithImages = models::ProductWithImages;

// The one hand-written statement: a full-text title match when a term is given, creation-date
// bounds compared as text, and any of the tags (a product once per matching link), newest
// first. Prints the term and each tag id on lines of their own. The rows are written as they are
// read; a bad row fails the list with its error text.
kestrune::Result<models::StreamedListOf<models::Product>> query_products(
    db::Connection& c, const models::QueryProductsArgs& args);

// The five counts in one statement; when it fails, each by a statement of its own, a failed one
// giving 0.
models::ProductsCount get_all_products_count(db::Connection& c);

kestrune::Result<std::optional<models::Product>> get_detail(db::Connection& c, int32_t product_id);

// Two statements in all, read side by side: the products, newest first, and every image of
// them in the same order. A failed product read gives an empty list; a failed image read is the
// error.
kestrune::Result<std::vector<ProductWithImages>> get_products_by_import_process(
    db::Connection& c, int32_t import_process_id);

// The same list written as it is read: a failed product read answers the empty list, a failed
// image read rejects with its text.
kestrune::Result<models::StreamedListOf<ProductWithImages>> stream_products_by_import_process(
    db::Connection& c, int32_t import_process_id);

// How many products `get_products_by_import_process` answers (a product linked twice counts
// twice), in one COUNT statement that reads no product or image rows and is kept with the
// connection, since the home screen asks it for every folder card.
kestrune::Result<int64_t> count_products_by_import_process(db::Connection& c,
                                                           int32_t import_process_id);

// " FROM (products INNER JOIN product_import_processes ON ...)", names quoted: each product once
// per link, for the statements that other services run over the products of an import process.
std::string products_joined_with_links();

// A count over the products of an import process in one statement. The outer failure is a
// database that cannot be opened, so no product could be read; the inner one is the statement's.
using ProcessCount = kestrune::Result<kestrune::Result<int64_t>>;

kestrune::Result<std::vector<models::Product>> get_products_by_import_process_not_upload_merch(
    db::Connection& c, int32_t import_process_id);

}  // namespace kestrune::services::query_products_service
