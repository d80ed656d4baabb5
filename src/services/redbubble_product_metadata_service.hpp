#pragma once
// Redbubble listing texts, keyed by product.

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
struct CreateRedbubbleMetadataArgs;
struct GenMetadataArgs;
struct UpdateRedbubbleMetadataArgs;
}  // namespace kestrune::models

namespace kestrune::services::redbubble_product_metadata_service {

using RedbubbleGenData = models::RedbubbleGenData;

// The product's row with the lowest id, or nothing.
kestrune::Result<std::optional<models::RedbubbleProductMetadata>> get_detail(db::Connection& c,
                                                                             int32_t product_id);

kestrune::Result<models::RedbubbleProductMetadata> create(
    db::Connection& c, const models::CreateRedbubbleMetadataArgs& args);

// Writes title, description, tags and color on every row of the product, NULL for an absent
// value, and answers the updated row with the lowest id.
kestrune::Result<models::RedbubbleProductMetadata> update(
    db::Connection& c, const models::UpdateRedbubbleMetadataArgs& args);

// Every row of the listed products, in ascending row id.
kestrune::Result<std::vector<models::RedbubbleProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids);

// The texts the prompt's service writes for the product. The placeholders when the prompt or
// the product cannot be found; fails, before sending, only without a readable settings row.
// The additional information is not used.
kestrune::Result<RedbubbleGenData> auto_generate(db::Connection& c,
                                                 const models::GenMetadataArgs& args);

// The same generation with what the service answered, for callers that store the texts.
kestrune::Result<listing_generation::Generation<RedbubbleGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id);

}  // namespace kestrune::services::redbubble_product_metadata_service
