#include "controllers/metadata.hpp"

#include "services/metadata_rows.hpp"
#include "services/query_import_processes_service.hpp"
#include "services/redbubble_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"

namespace controllers::metadata {

namespace {

template <class R, class Read>
std::vector<R> rows_of_import_process(int32_t import_process_id, Read read_rows) {
  auto ids = services::query_import_processes_service::get_product_ids(import_process_id);
  if (!ids) return {};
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
