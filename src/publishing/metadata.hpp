#pragma once
// One marketplace's listing texts for every product of an import process.

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/args/metadata.hpp"
#include "models/args/publishing.hpp"
#include "models/models.hpp"
#include "services/listings.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::publishing::metadata {

// Ids of the import process's products, highest first, once per link.
kestrune::Result<std::vector<int32_t>> product_ids_of_import_process(db::Connection& c,
                                                                     int32_t import_process_id);

// A count over the import process's products taken the long way, when its single statement
// failed: `count_ids` counts among the ids of the product list, so that every failure answers
// as that list does. An unreadable product list is an empty one (a catalogue without its link
// table counts 0); a failed image read is "Error retrieving product: " and a failed count
// "Query error: ", each followed by the database error.
template <class CountIds>
kestrune::Result<int64_t> count_through_product_list(db::Connection& c, int32_t import_process_id,
                                                     CountIds count_ids) {
  auto ids = product_ids_of_import_process(c, import_process_id);
  if (!ids) return kestrune::fail("Error retrieving product: " + ids.error());
  kestrune::Result<int64_t> counted = count_ids(*ids);
  if (!counted) return kestrune::fail("Query error: " + counted.error());
  return counted;
}

// The kind's rows of the import process's products. Rows come in ascending row id, not in
// product order; a product with several rows gives all of them. The error is that of whichever
// read failed, unchanged.
template <class K>
kestrune::Result<std::vector<typename K::Row>> rows_of_import_process(
    db::Connection& c, const models::MetadataImportProcessArgs& args) {
  auto ids = product_ids_of_import_process(c, args.import_process_id);
  if (!ids) return std::move(ids).take_error();
  return services::listings::get_details<K>(c, *ids);
}

// How many distinct products of the import process have at least one row of the kind, counted
// in one statement.
template <class K>
kestrune::Result<int64_t> count_with_rows_of_import_process(
    db::Connection& c, const models::MetadataImportProcessArgs& args) {
  auto counted = services::listings::count_with_rows_in_process<K>(c, args.import_process_id);
  if (counted && *counted) return std::move(*counted).value();
  return count_through_product_list(c, args.import_process_id, [&](const auto& ids) {
    return services::listings::count_with_rows<K>(c, ids);
  });
}

// How many products of the import process carry the kind's uploaded flag, in one statement.
template <class K>
kestrune::Result<int64_t> count_uploaded_of_import_process(db::Connection& c,
                                                           const models::UploadedCountArgs& args) {
  auto counted = services::listings::count_uploaded_in_process<K>(c, args.import_process_id);
  if (counted && *counted) return std::move(*counted).value();
  return count_through_product_list(c, args.import_process_id, [&](const auto& ids) {
    return services::listings::count_uploaded<K>(c, ids);
  });
}

}  // namespace kestrune::publishing::metadata
