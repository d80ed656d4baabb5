#pragma once
// The arguments of the listing-text commands, one record per command (or per group of commands
// with the same keys). Each field table names the wire keys in the order they are decoded.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "models/field.hpp"

namespace kestrune::models {

// The arguments of `get_merch_metadata`, `get_amz_metadata`, `update_amz_metadata`,
// `get_tiktokshop_metadata`, `get_teepublic_metadata` and `get_redbubble_metadata`.
struct MetadataProductArgs {
  int32_t product_id{};

  static constexpr auto fields() {
    using A = MetadataProductArgs;
    return std::make_tuple(field("product_id", &A::product_id));
  }
};

// The arguments of the commands that read one marketplace's rows of an import process:
// `get_<marketplace>_metadata_by_import_progress_id` and the `count_..._by_import_progress_id`
// commands of Merch and Teepublic.
struct MetadataImportProcessArgs {
  int32_t import_process_id{};

  static constexpr auto fields() {
    using A = MetadataImportProcessArgs;
    return std::make_tuple(field("import_process_id", &A::import_process_id));
  }
};

// The arguments of `count_teepublic_metadata_by_product_ids`.
struct MetadataProductIdsArgs {
  std::vector<int32_t> product_ids{};

  static constexpr auto fields() {
    using A = MetadataProductIdsArgs;
    return std::make_tuple(field("product_ids", &A::product_ids));
  }
};

// The arguments of `create_merch_metadata`.
struct CreateMerchMetadataArgs {
  int32_t product_id{};
  std::optional<std::string> title{}, bullet1{}, bullet2{}, brand{}, description{}, design_link{};
  std::optional<int32_t> design_width{}, design_height{};

  static constexpr auto fields() {
    using A = CreateMerchMetadataArgs;
    return std::make_tuple(
        field("product_id", &A::product_id), field("title_value", &A::title),
        field("bullet1", &A::bullet1), field("bullet2", &A::bullet2), field("brand", &A::brand),
        field("description", &A::description), field("design_link", &A::design_link),
        field("design_width", &A::design_width), field("design_height", &A::design_height));
  }
};

// The arguments of `update_merch_metadata`.
struct UpdateMerchMetadataArgs {
  int32_t product_id{};
  std::optional<std::string> title{}, bullet1{}, bullet2{}, brand{}, color{}, description{},
      design_link{};
  std::optional<int32_t> design_width{}, design_height{};

  static constexpr auto fields() {
    using A = UpdateMerchMetadataArgs;
    return std::make_tuple(
        field("product_id", &A::product_id), field("title_value", &A::title),
        field("bullet1", &A::bullet1), field("bullet2", &A::bullet2), field("brand", &A::brand),
        field("color", &A::color), field("description", &A::description),
        field("design_link", &A::design_link), field("design_width", &A::design_width),
        field("design_height", &A::design_height));
  }
};

// The arguments of `create_amz_metadata`.
struct CreateAmzMetadataArgs {
  int32_t product_id{};
  std::optional<std::string> title{}, description{}, keywords{}, sku{};
  std::optional<std::string> image_url_1{}, image_url_2{}, image_url_3{}, image_url_4{},
      image_url_5{};

  static constexpr auto fields() {
    using A = CreateAmzMetadataArgs;
    return std::make_tuple(
        field("product_id", &A::product_id), field("title", &A::title),
        field("description", &A::description), field("keywords", &A::keywords),
        field("sku", &A::sku), field("image_url_1", &A::image_url_1),
        field("image_url_2", &A::image_url_2), field("image_url_3", &A::image_url_3),
        field("image_url_4", &A::image_url_4), field("image_url_5", &A::image_url_5));
  }
};

// The arguments of `create_tiktokshop_metadata` and `update_tiktokshop_metadata`.
struct TiktokShopMetadataArgs {
  int32_t product_id{};
  std::optional<std::string> title{};
  std::string brand{}, category{}, product_description_generator{};

  static constexpr auto fields() {
    using A = TiktokShopMetadataArgs;
    return std::make_tuple(
        field("product_id", &A::product_id), field("title", &A::title), field("brand", &A::brand),
        field("category", &A::category),
        field("product_description_generator", &A::product_description_generator));
  }
};

// The arguments of `create_teepublic_metadata` and `update_teepublic_metadata`.
struct TeepublicMetadataArgs {
  int32_t product_id{};
  std::optional<std::string> title{}, description{}, main_tag{}, supporting_tags{}, color{};

  static constexpr auto fields() {
    using A = TeepublicMetadataArgs;
    return std::make_tuple(field("product_id", &A::product_id), field("title", &A::title),
                           field("description", &A::description), field("main_tag", &A::main_tag),
                           field("supporting_tags", &A::supporting_tags),
                           field("color", &A::color));
  }
};

// The arguments of `create_redbubble_metadata`.
struct CreateRedbubbleMetadataArgs {
  int32_t product_id{};
  std::optional<std::string> title{}, tags{}, description{}, color{};

  static constexpr auto fields() {
    using A = CreateRedbubbleMetadataArgs;
    return std::make_tuple(field("product_id", &A::product_id), field("title", &A::title),
                           field("tags", &A::tags), field("description", &A::description),
                           field("color", &A::color));
  }
};

// The arguments of `update_redbubble_metadata`: unlike a new row, an update needs the tags.
struct UpdateRedbubbleMetadataArgs {
  int32_t product_id{};
  std::optional<std::string> title{};
  std::string tags{};
  std::optional<std::string> description{}, color{};

  static constexpr auto fields() {
    using A = UpdateRedbubbleMetadataArgs;
    return std::make_tuple(field("product_id", &A::product_id), field("title", &A::title),
                           field("tags", &A::tags), field("description", &A::description),
                           field("color", &A::color));
  }
};

}  // namespace kestrune::models
