#pragma once
// TikTok Shop listing texts, keyed by product.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "models/models.hpp"

namespace services::tiktokshop_product_metadata_service {

// Texts generated for a TikTok Shop listing.
struct TiktokShopGenData {
  std::string title, category, brand, product_description_generator;

  static constexpr auto fields() {
    using G = TiktokShopGenData;
    return std::make_tuple(
        models::field("title", &G::title), models::field("category", &G::category),
        models::field("brand", &G::brand),
        models::field("product_description_generator", &G::product_description_generator));
  }
};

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

}  // namespace services::tiktokshop_product_metadata_service
