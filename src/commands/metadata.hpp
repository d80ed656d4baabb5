#pragma once
// Listing texts per marketplace: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands::metadata {

kestrune::Result<std::optional<models::MerchProductMetadata>> get_merch_metadata(
    db::Connection& c, int32_t product_id);
kestrune::Result<models::MerchProductMetadata> create_merch_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title_value,
    std::optional<std::string> bullet1, std::optional<std::string> bullet2,
    std::optional<std::string> brand, std::optional<std::string> description,
    std::optional<std::string> design_link, std::optional<int32_t> design_width,
    std::optional<int32_t> design_height);
kestrune::Result<models::MerchProductMetadata> update_merch_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title_value,
    std::optional<std::string> bullet1, std::optional<std::string> bullet2,
    std::optional<std::string> brand, std::optional<std::string> color,
    std::optional<std::string> description, std::optional<std::string> design_link,
    std::optional<int32_t> design_width, std::optional<int32_t> design_height);
kestrune::Result<std::vector<models::MerchProductMetadata>>
get_merch_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id);
kestrune::Result<int64_t> count_merch_metadata_by_import_progress_id(db::Connection& c,
                                                                     int32_t import_process_id);
kestrune::Result<std::optional<models::AmzProductMetadata>> get_amz_metadata(db::Connection& c,
                                                                             int32_t product_id);
kestrune::Result<models::AmzProductMetadata> create_amz_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<std::string> keywords,
    std::optional<std::string> sku, std::optional<std::string> image_url_1,
    std::optional<std::string> image_url_2, std::optional<std::string> image_url_3,
    std::optional<std::string> image_url_4, std::optional<std::string> image_url_5);
kestrune::Result<std::optional<models::TiktokShopProductMetadata>> get_tiktokshop_metadata(
    db::Connection& c, int32_t product_id);
kestrune::Result<models::TiktokShopProductMetadata> create_tiktokshop_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title, std::string brand,
    std::string category, std::string product_description_generator);
kestrune::Result<models::TiktokShopProductMetadata> update_tiktokshop_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title, std::string brand,
    std::string category, std::string product_description_generator);
kestrune::Result<std::vector<models::TiktokShopProductMetadata>>
get_tiktokshop_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id);
kestrune::Result<std::optional<models::TeepublicProductMetadata>> get_teepublic_metadata(
    db::Connection& c, int32_t product_id);
kestrune::Result<models::TeepublicProductMetadata> create_teepublic_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<std::string> main_tag,
    std::optional<std::string> supporting_tags, std::optional<std::string> color);
kestrune::Result<models::TeepublicProductMetadata> update_teepublic_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<std::string> main_tag,
    std::optional<std::string> supporting_tags, std::optional<std::string> color);
kestrune::Result<std::vector<models::TeepublicProductMetadata>>
get_teepublic_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id);
kestrune::Result<int64_t> count_teepublic_metadata_by_import_progress_id(db::Connection& c,
                                                                         int32_t import_process_id);
kestrune::Result<int64_t> count_teepublic_metadata_by_product_ids(db::Connection& c,
                                                                  std::vector<int32_t> product_ids);
kestrune::Result<std::optional<models::RedbubbleProductMetadata>> get_redbubble_metadata(
    db::Connection& c, int32_t product_id);
kestrune::Result<models::RedbubbleProductMetadata> create_redbubble_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> tags, std::optional<std::string> description,
    std::optional<std::string> color);
kestrune::Result<models::RedbubbleProductMetadata> update_redbubble_metadata(
    db::Connection& c, int32_t product_id, std::optional<std::string> title, std::string tags,
    std::optional<std::string> description, std::optional<std::string> color);
kestrune::Result<std::vector<models::RedbubbleProductMetadata>>
get_redbubble_metadata_by_import_progress_id(db::Connection& c, int32_t import_process_id);

}  // namespace commands::metadata
