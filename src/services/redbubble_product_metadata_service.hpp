#pragma once
// Redbubble listing texts, keyed by product.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "models/gen_data.hpp"
#include "models/models.hpp"

namespace services::redbubble_product_metadata_service {

using RedbubbleGenData = models::RedbubbleGenData;

// The product's row with the lowest id, or nothing.
kestrune::Result<std::optional<models::RedbubbleProductMetadata>> get_detail(int32_t product_id);

kestrune::Result<models::RedbubbleProductMetadata> create(int32_t product_id,
                                                          std::optional<std::string> title,
                                                          std::optional<std::string> tags,
                                                          std::optional<std::string> description,
                                                          std::optional<std::string> color);

// Writes title, description, tags and color on every row of the product, NULL for an absent
// value, and answers the updated row with the lowest id.
kestrune::Result<models::RedbubbleProductMetadata> update(int32_t product_id,
                                                          std::optional<std::string> title,
                                                          const std::string& tags,
                                                          std::optional<std::string> description,
                                                          std::optional<std::string> color);

// Every row of the listed products, in ascending row id.
kestrune::Result<std::vector<models::RedbubbleProductMetadata>> get_details(
    const std::vector<int32_t>& product_ids);

}  // namespace services::redbubble_product_metadata_service
