/*
 * Collects the marketplace metadata rows of an import process in two steps: find the ids of its
 * products, then read the rows for those ids. One template runs both steps, and the four public
 * getters differ only in the row type and the read function they give it. The getters answer with
 * an empty list when either step fails.
 */
#include "controllers/metadata.hpp"

#include "services/metadata_rows.hpp"
#include "services/query_products_service.hpp"
#include "services/redbubble_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"

namespace controllers::metadata {

// Keeps the order of the product list, so products 4 and 9 give {4, 9}. Unlike the getters below,
// this function passes a failed product read on as an error.
kestrune::Result<std::vector<int32_t>> product_ids_of_import_process(int32_t import_process_id) {
  auto products =
      services::query_products_service::get_products_by_import_process(import_process_id);
  if (!products) return std::move(products).take_error();
  std::vector<int32_t> ids;
  ids.reserve(products->size());
  for (const auto& p : *products) ids.push_back(p.product.id);
  return ids;
}

namespace {

// Read is called with the id list and must return something that tests false on failure and
// otherwise holds a vector of R.
template <class R, class Read>
std::vector<R> rows_of_import_process(int32_t import_process_id, Read read_rows) {
  auto ids = product_ids_of_import_process(import_process_id);
  // The error text is dropped here and after the row read, so callers cannot tell a failed read
  // from a process without rows.
  if (!ids) return {};
  // An import process without products still gets this far, so read_rows must cope with an empty
  // id list.
  auto rows = read_rows(*ids);
  if (!rows) return {};
  return std::move(*rows);
}

}  // namespace

std::vector<models::MerchProductMetadata> get_merch_metadata_by_import_progress_id(
    int32_t import_process_id) {
  return rows_of_import_process<models::MerchProductMetadata>(
      import_process_id, services::metadata_rows::rows_of_products<models::MerchProductMetadata>);
}

std::vector<models::TeepublicProductMetadata> get_teepublic_metadata_by_import_progress_id(
    int32_t import_process_id) {
  // Teepublic and Redbubble read through their own services, while Merch and TikTok Shop use the
  // shared rows_of_products template.
  return rows_of_import_process<models::TeepublicProductMetadata>(
      import_process_id, services::teepublic_product_metadata_service::get_details);
}

std::vector<models::RedbubbleProductMetadata> get_redbubble_metadata_by_import_progress_id(
    int32_t import_process_id) {
  return rows_of_import_process<models::RedbubbleProductMetadata>(
      import_process_id, services::redbubble_product_metadata_service::get_details);
}

std::vector<models::TiktokShopProductMetadata> get_tiktokshop_metadata_by_import_progress_id(
    int32_t import_process_id) {
  return rows_of_import_process<models::TiktokShopProductMetadata>(
      import_process_id,
      services::metadata_rows::rows_of_products<models::TiktokShopProductMetadata>);
}

}  // namespace controllers::metadata
