#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct CreateProductTagsArgs;
struct ProductIdArgs;
struct ProductTagIdArgs;
}  // namespace kestrune::models

namespace kestrune::services::product_tags_service {

// [link id, tag name] of every tag link of the product.
kestrune::Result<std::vector<std::pair<int32_t, std::optional<std::string>>>> get_product_tags(
    db::Connection& c, const models::ProductIdArgs& args);

// Links the product to each named tag, creating missing ones, in one transaction.
kestrune::Status create(db::Connection& c, const models::CreateProductTagsArgs& args);

// Removes one tag link; the tag itself stays.
kestrune::Status delete_(db::Connection& c, const models::ProductTagIdArgs& args);

}  // namespace kestrune::services::product_tags_service
