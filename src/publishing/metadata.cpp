#include "publishing/metadata.hpp"

#include "models/args/metadata.hpp"
#include "models/args/publishing.hpp"
#include "services/merch_product_metadata_service.hpp"
#include "services/query_products_service.hpp"
#include "services/redbubble_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"
#include "services/tiktokshop_product_metadata_service.hpp"

namespace kestrune::controllers::metadata {

kestrune::Result<std::vector<int32_t>> product_ids_of_import_process(db::Connection& c,
                                                                     int32_t import_process_id) {
  auto products =
      services::query_products_service::get_products_by_import_process(c, import_process_id);
  if (!products) return products;
  std::vector<int32_t> ids;
  ids.reserve(products->size());
  for (const auto& p : *products) ids.push_back(p.product.id);
  return ids;
}

namespace {

template <class R>
kestrune::Result<std::vector<R>> rows_of_import_process(
    db::Connection& c, int32_t import_process_id,
    kestrune::Result<std::vector<R>> (*get_details)(db::Connection&, const std::vector<int32_t>&)) {
  auto ids = product_ids_of_import_process(c, import_process_id);
  if (!ids) return ids;
  return get_details(c, *ids);
}

// The products that cannot be read (no database) and the count that fails have texts of their own.
kestrune::Result<int64_t> count_of_import_process(
    db::Connection& c, int32_t import_process_id,
    services::query_products_service::ProcessCount (*count_in_process)(db::Connection&, int32_t)) {
  auto opened = count_in_process(c, import_process_id);
  if (!opened) return kestrune::fail("Error retrieving product: " + opened.error());
  if (!*opened) return kestrune::fail("Query error: " + opened->error());
  return std::move(opened).value();
}

}  // namespace

kestrune::Result<std::vector<models::MerchProductMetadata>>
get_merch_metadata_by_import_progress_id(db::Connection& c,
                                         const models::MetadataImportProcessArgs& args) {
  return rows_of_import_process(c, args.import_process_id,
                                services::merch_product_metadata_service::get_details);
}

kestrune::Result<std::vector<models::TeepublicProductMetadata>>
get_teepublic_metadata_by_import_progress_id(db::Connection& c,
                                             const models::MetadataImportProcessArgs& args) {
  return rows_of_import_process(c, args.import_process_id,
                                services::teepublic_product_metadata_service::get_details);
}

kestrune::Result<std::vector<models::RedbubbleProductMetadata>>
get_redbubble_metadata_by_import_progress_id(db::Connection& c,
                                             const models::MetadataImportProcessArgs& args) {
  return rows_of_import_process(c, args.import_process_id,
                                services::redbubble_product_metadata_service::get_details);
}

kestrune::Result<std::vector<models::TiktokShopProductMetadata>>
get_tiktokshop_metadata_by_import_progress_id(db::Connection& c,
                                              const models::MetadataImportProcessArgs& args) {
  return rows_of_import_process(c, args.import_process_id,
                                services::tiktokshop_product_metadata_service::get_details);
}

kestrune::Result<int64_t> count_merch_metadata_by_import_progress_id(
    db::Connection& c, const models::MetadataImportProcessArgs& args) {
  return count_of_import_process(
      c, args.import_process_id,
      services::merch_product_metadata_service::count_merch_metadata_by_import_process);
}

kestrune::Result<int64_t> count_teepublic_metadata_by_import_progress_id(
    db::Connection& c, const models::MetadataImportProcessArgs& args) {
  return count_of_import_process(
      c, args.import_process_id,
      services::teepublic_product_metadata_service::count_teepublic_metadata_by_import_process);
}

kestrune::Result<int64_t> count_uploaded_merch_by_import_progress_id(
    db::Connection& c, const models::UploadedCountArgs& args) {
  return count_of_import_process(
      c, args.import_process_id,
      services::merch_product_metadata_service::count_uploaded_merch_by_import_process);
}

kestrune::Result<int64_t> count_uploaded_teepublic_by_import_progress_id(
    db::Connection& c, const models::UploadedCountArgs& args) {
  return count_of_import_process(
      c, args.import_process_id,
      services::teepublic_product_metadata_service::count_uploaded_teepublic_by_import_process);
}

}  // namespace kestrune::controllers::metadata
