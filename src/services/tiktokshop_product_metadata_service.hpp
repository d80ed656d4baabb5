#pragma once
// TikTok Shop listing texts, keyed by product.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/gen_data.hpp"
#include "models/models.hpp"
#include "services/listing_generation.hpp"

namespace kestrune::models {
struct GenMetadataArgs;
struct TiktokShopMetadataArgs;
}  // namespace kestrune::models

namespace kestrune::services::tiktokshop_product_metadata_service {

using TiktokShopGenData = models::TiktokShopGenData;

// The product's row with the lowest id, or nothing.
kestrune::Result<std::optional<models::TiktokShopProductMetadata>> get_detail(db::Connection& c,
                                                                              int32_t product_id);

kestrune::Result<models::TiktokShopProductMetadata> create(
    db::Connection& c, const models::TiktokShopMetadataArgs& args);

// Writes the four texts on every row of the product (an absent title writes NULL) and answers
// the updated row with the lowest id.
kestrune::Result<models::TiktokShopProductMetadata> update(
    db::Connection& c, const models::TiktokShopMetadataArgs& args);

// Every row of the listed products, in ascending row id.
kestrune::Result<std::vector<models::TiktokShopProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids);

// The texts the prompt's service writes for the product. The placeholders when the prompt or
// the product cannot be found; fails, before sending, only without a readable settings row.
// The additional information is not used.
kestrune::Result<TiktokShopGenData> auto_generate(db::Connection& c,
                                                  const models::GenMetadataArgs& args);

// The same generation with what the service answered, for callers that store the texts.
kestrune::Result<listing_generation::Generation<TiktokShopGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id);

}  // namespace kestrune::services::tiktokshop_product_metadata_service
