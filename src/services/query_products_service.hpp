#pragma once
// Reads of products: one by id, the products of an import process (with their images).

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.hpp"
#include "models/models.hpp"

namespace services::query_products_service {

using ProductWithImages = models::ProductWithImages;

kestrune::Result<std::optional<models::Product>> get_detail(int32_t product_id);

// Two statements in all: the products, newest first, then every image of them at once. A
// failed product read gives an empty list; a failed image read is the error.
kestrune::Result<std::vector<ProductWithImages>> get_products_by_import_process(
    int32_t import_process_id);

kestrune::Result<std::vector<models::Product>> get_products_by_import_process_not_upload_merch(
    int32_t import_process_id);

}  // namespace services::query_products_service
