#pragma once
// TikTok Shop listing texts, keyed by product.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "models/gen_data.hpp"
#include "models/models.hpp"

namespace services::tiktokshop_product_metadata_service {

using TiktokShopGenData = models::TiktokShopGenData;

// The product's row with the lowest id, or nothing.
kestrune::Result<std::optional<models::TiktokShopProductMetadata>> get_detail(int32_t product_id);

kestrune::Result<models::TiktokShopProductMetadata> create(
    int32_t product_id, std::optional<std::string> title, const std::string& brand,
    const std::string& category, const std::string& product_description_generator);

// Writes the four texts on every row of the product (an absent title writes NULL) and answers
// the updated row with the lowest id.
kestrune::Result<models::TiktokShopProductMetadata> update(
    int32_t product_id, std::optional<std::string> title, const std::string& brand,
    const std::string& category, const std::string& product_description_generator);

// Every row of the listed products, in ascending row id.
kestrune::Result<std::vector<models::TiktokShopProductMetadata>> get_details(
    const std::vector<int32_t>& product_ids);

}  // namespace services::tiktokshop_product_metadata_service
