#include "commands/metadata.hpp"

#include "controllers/metadata.hpp"
#include "services/amz_product_metadata_service.hpp"
#include "services/merch_product_metadata_service.hpp"
#include "services/redbubble_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"
#include "services/tiktokshop_product_metadata_service.hpp"

namespace commands::metadata {

namespace {

namespace merch = services::merch_product_metadata_service;
namespace amz = services::amz_product_metadata_service;
namespace teepublic = services::teepublic_product_metadata_service;
namespace redbubble = services::redbubble_product_metadata_service;
namespace tiktokshop = services::tiktokshop_product_metadata_service;

// The four single-row getters share one failure text whatever the marketplace.
template <class R>
kestrune::Result<std::optional<R>> retrieval(kestrune::Result<std::optional<R>> row) {
  if (!row) return kestrune::fail("Error retrieving merch_metadata: " + row.error());
  return row;
}

}  // namespace

kestrune::Result<std::optional<models::MerchProductMetadata>> get_merch_metadata(
    db::Connection& c, int32_t product_id) {
  return merch::get_detail(c, product_id);
}

kestrune::Result<models::MerchProductMetadata> create_merch_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title_value,
    std::optional<std::string> bullet1, std::optional<std::string> bullet2,
    std::optional<std::string> brand, std::optional<std::string> description,
    std::optional<std::string> design_link, std::optional<int32_t> design_width,
    std::optional<int32_t> design_height) {
  return merch::create(c, product_id, std::move(title_value), std::move(bullet1),
                       std::move(bullet2), std::move(brand), std::move(description),
                       std::move(design_link), design_width, design_height);
}

kestrune::Result<models::MerchProductMetadata> update_merch_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title_value,
    std::optional<std::string> bullet1, std::optional<std::string> bullet2,
    std::optional<std::string> brand, std::optional<std::string> color,
    std::optional<std::string> description, std::optional<std::string> design_link,
    std::optional<int32_t> design_width, std::optional<int32_t> design_height) {
  return merch::update(c, product_id, std::move(title_value), std::move(bullet1),
                       std::move(bullet2), std::move(brand), std::move(color),
                       std::move(description), std::move(design_link), design_width, design_height);
}

kestrune::Result<std::vector<models::MerchProductMetadata>>
get_merch_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id) {
  return controllers::metadata::get_merch_metadata_by_import_progress_id(c, import_process_id);
}

kestrune::Result<int64_t> count_merch_metadata_by_import_progress_id(db::Connection& c,
                                                                     int32_t import_process_id) {
  return controllers::metadata::count_merch_metadata_by_import_progress_id(c, import_process_id);
}

kestrune::Result<std::optional<models::AmzProductMetadata>> get_amz_metadata(db::Connection& c,
                                                                             int32_t product_id) {
  return retrieval(amz::get_detail(c, product_id));
}

kestrune::Result<models::AmzProductMetadata> create_amz_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<std::string> keywords,
    std::optional<std::string> sku, std::optional<std::string> image_url_1,
    std::optional<std::string> image_url_2, std::optional<std::string> image_url_3,
    std::optional<std::string> image_url_4, std::optional<std::string> image_url_5) {
  return amz::create(c, product_id, std::move(title), std::move(description), std::move(keywords),
                     std::move(sku), std::move(image_url_1), std::move(image_url_2),
                     std::move(image_url_3), std::move(image_url_4), std::move(image_url_5));
}

kestrune::Result<std::optional<models::TiktokShopProductMetadata>> get_tiktokshop_metadata(
    db::Connection& c, int32_t product_id) {
  return retrieval(tiktokshop::get_detail(c, product_id));
}

kestrune::Result<models::TiktokShopProductMetadata> create_tiktokshop_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title, std::string brand,
    std::string category, std::string product_description_generator) {
  return tiktokshop::create(c, product_id, std::move(title), brand, category,
                            product_description_generator);
}

kestrune::Result<models::TiktokShopProductMetadata> update_tiktokshop_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title, std::string brand,
    std::string category, std::string product_description_generator) {
  return tiktokshop::update(c, product_id, std::move(title), brand, category,
                            product_description_generator);
}

kestrune::Result<std::vector<models::TiktokShopProductMetadata>>
get_tiktokshop_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id) {
  return controllers::metadata::get_tiktokshop_metadata_by_import_progress_id(c, import_process_id);
}

kestrune::Result<std::optional<models::TeepublicProductMetadata>> get_teepublic_metadata(
    db::Connection& c, int32_t product_id) {
  return retrieval(teepublic::get_detail(c, product_id));
}

kestrune::Result<models::TeepublicProductMetadata> create_teepublic_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<std::string> main_tag,
    std::optional<std::string> supporting_tags, std::optional<std::string> color) {
  return teepublic::create(c, product_id, std::move(title), std::move(description),
                           std::move(main_tag), std::move(supporting_tags), std::move(color));
}

kestrune::Result<models::TeepublicProductMetadata> update_teepublic_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<std::string> main_tag,
    std::optional<std::string> supporting_tags, std::optional<std::string> color) {
  return teepublic::update(c, product_id, std::move(title), std::move(description),
                           std::move(main_tag), std::move(supporting_tags), std::move(color));
}

kestrune::Result<std::vector<models::TeepublicProductMetadata>>
get_teepublic_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id) {
  return controllers::metadata::get_teepublic_metadata_by_import_progress_id(c, import_process_id);
}

kestrune::Result<int64_t> count_teepublic_metadata_by_import_progress_id(
    db::Connection& c, int32_t import_process_id) {
  return controllers::metadata::count_teepublic_metadata_by_import_progress_id(c,
                                                                               import_process_id);
}

kestrune::Result<int64_t> count_teepublic_metadata_by_product_ids(
    db::Connection& c, std::vector<int32_t> product_ids) {
  auto count = teepublic::count_teepublic_metadata_by_product_ids(c, product_ids);
  if (!count) return kestrune::fail("Query error: " + count.error());
  return count;
}

kestrune::Result<std::optional<models::RedbubbleProductMetadata>> get_redbubble_metadata(
    db::Connection& c, int32_t product_id) {
  return retrieval(redbubble::get_detail(c, product_id));
}

kestrune::Result<models::RedbubbleProductMetadata> create_redbubble_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> tags, std::optional<std::string> description,
    std::optional<std::string> color) {
  return redbubble::create(c, product_id, std::move(title), std::move(tags), std::move(description),
                           std::move(color));
}

kestrune::Result<models::RedbubbleProductMetadata> update_redbubble_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title, std::string tags,
    std::optional<std::string> description, std::optional<std::string> color) {
  return redbubble::update(c, product_id, std::move(title), tags, std::move(description),
                           std::move(color));
}

kestrune::Result<std::vector<models::RedbubbleProductMetadata>>
get_redbubble_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id) {
  return controllers::metadata::get_redbubble_metadata_by_import_progress_id(c, import_process_id);
}

}  // namespace commands::metadata
