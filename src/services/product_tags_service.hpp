#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services::product_tags_service {

// [link id, tag name] of every tag link of the product; empty on any failure.
std::vector<std::pair<int32_t, std::optional<std::string>>> get_product_tags(int32_t product_id);

// Removes one tag link; the tag itself stays. Failures are dropped.
void delete_(int32_t product_tag_id);

}  // namespace services::product_tags_service
