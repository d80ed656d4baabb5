#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace services::product_tags_service {

// [link id, tag name] of every tag link of the product.
kestrune::Result<std::vector<std::pair<int32_t, std::optional<std::string>>>> get_product_tags(
    db::Connection& c, int32_t product_id);

// Links the product to each named tag, creating missing ones, in one transaction.
kestrune::Status create(db::Connection& c, int32_t product_id,
                        const std::vector<std::string>& tags);

// Removes one tag link; the tag itself stays.
kestrune::Status delete_(db::Connection& c, int32_t product_tag_id);

}  // namespace services::product_tags_service
