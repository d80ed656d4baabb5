#pragma once
// The argument records of the product commands: the search, reads and edits of products, their
// tags and categories.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "models/field.hpp"

namespace kestrune::models {

// The arguments of `get_product`, `get_product_images`, `get_product_tags`,
// `get_product_categories` and `remove_watermark_for_product`.
struct ProductIdArgs {
  int32_t product_id{};
  static constexpr auto fields() {
    return std::make_tuple(field("product_id", &ProductIdArgs::product_id));
  }
};

// The arguments of `delete_products`, `remove_watermark_for_products` and `create_mockups`.
struct ProductIdsArgs {
  std::vector<int32_t> product_ids{};
  static constexpr auto fields() {
    return std::make_tuple(field("product_ids", &ProductIdsArgs::product_ids));
  }
};

// The arguments of `query_products`.
struct QueryProductsArgs {
  std::string search_term{};
  std::string from_created_at{};
  std::optional<std::string> to_created_at{};
  std::vector<int32_t> tag_ids{};
  static constexpr auto fields() {
    using A = QueryProductsArgs;
    return std::make_tuple(
        field("search_term", &A::search_term), field("from_created_at", &A::from_created_at),
        field("to_created_at", &A::to_created_at), field("tag_ids", &A::tag_ids));
  }
};

// The arguments of `update_products`.
struct UpdateProductsArgs {
  std::vector<int32_t> product_ids{};
  std::optional<std::string> new_title{};
  static constexpr auto fields() {
    using A = UpdateProductsArgs;
    return std::make_tuple(field("product_ids", &A::product_ids),
                           field("new_title", &A::new_title));
  }
};

// The arguments of `update_product_title`.
struct UpdateProductTitleArgs {
  int32_t product_id{};
  std::string new_title{};
  static constexpr auto fields() {
    using A = UpdateProductTitleArgs;
    return std::make_tuple(field("product_id", &A::product_id), field("new_title", &A::new_title));
  }
};

// The arguments of `update_products_design_color`.
struct UpdateProductsDesignColorArgs {
  std::vector<int32_t> product_ids{};
  std::string design_color{};
  static constexpr auto fields() {
    using A = UpdateProductsDesignColorArgs;
    return std::make_tuple(field("product_ids", &A::product_ids),
                           field("design_color", &A::design_color));
  }
};

// The arguments of `create_product_tags`.
struct CreateProductTagsArgs {
  int32_t product_id{};
  std::vector<std::string> tags{};
  static constexpr auto fields() {
    using A = CreateProductTagsArgs;
    return std::make_tuple(field("product_id", &A::product_id), field("tags", &A::tags));
  }
};

// The arguments of `create_product_categories`.
struct CreateProductCategoriesArgs {
  int32_t product_id{};
  std::vector<std::string> categories{};
  static constexpr auto fields() {
    using A = CreateProductCategoriesArgs;
    return std::make_tuple(field("product_id", &A::product_id),
                           field("categories", &A::categories));
  }
};

// The arguments of `delete_product_tag`.
struct ProductTagIdArgs {
  int32_t product_tag_id{};
  static constexpr auto fields() {
    return std::make_tuple(field("product_tag_id", &ProductTagIdArgs::product_tag_id));
  }
};

}  // namespace kestrune::models
