#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct CreateProductCategoriesArgs;
struct ProductIdArgs;
}  // namespace kestrune::models

namespace kestrune::services::product_categories_service {

// [link id, category name] of every category link of the product.
kestrune::Result<std::vector<std::pair<int32_t, std::optional<std::string>>>>
get_product_categories(db::Connection& c, const models::ProductIdArgs& args);

// Links the product to each named category, creating missing ones, in one transaction.
kestrune::Status create(db::Connection& c, const models::CreateProductCategoriesArgs& args);

}  // namespace kestrune::services::product_categories_service
