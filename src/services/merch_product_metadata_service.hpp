#pragma once
// Merch listing texts, keyed by product.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/gen_data.hpp"
#include "models/models.hpp"
#include "services/listing_generation.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::models {
struct CreateMerchMetadataArgs;
struct GenMetadataArgs;
struct UpdateMerchMetadataArgs;
}  // namespace kestrune::models

namespace kestrune::services::merch_product_metadata_service {

using MerchGenData = models::MerchGenData;

// The product's newest row (highest id), or nothing.
kestrune::Result<std::optional<models::MerchProductMetadata>> get_detail(db::Connection& c,
                                                                         int32_t product_id);

// Adds a row; absent values take the column defaults (`color` is never written here).
kestrune::Result<models::MerchProductMetadata> create(db::Connection& c,
                                                      const models::CreateMerchMetadataArgs& args);

// Writes all nine columns on every row of the product, NULL for an absent value, and answers
// the updated row with the lowest id.
kestrune::Result<models::MerchProductMetadata> update(db::Connection& c,
                                                      const models::UpdateMerchMetadataArgs& args);

// Sets `color` on every row of the product; answers like `update`.
kestrune::Result<models::MerchProductMetadata> update_color(db::Connection& c, int32_t product_id,
                                                            const std::string& color);

// Distinct products of the list that have at least one row.
kestrune::Result<int64_t> count_merch_metadata_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids);
// Products of the list marked uploaded to Merch.
kestrune::Result<int64_t> count_uploaded_merch_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids);
// The same two counts over the products of an import process, each in one statement.
query_products_service::ProcessCount count_merch_metadata_by_import_process(
    db::Connection& c, int32_t import_process_id);
query_products_service::ProcessCount count_uploaded_merch_by_import_process(
    db::Connection& c, int32_t import_process_id);

// Every row of the listed products, in ascending row id.
kestrune::Result<std::vector<models::MerchProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids);

// The texts the prompt's service writes for the product. The placeholders when the prompt or
// the product cannot be found; fails, before sending, only without a readable settings row.
// The additional information is not used.
kestrune::Result<MerchGenData> auto_generate(db::Connection& c,
                                             const models::GenMetadataArgs& args);

// The same generation with what the service answered, for callers that store the texts.
kestrune::Result<listing_generation::Generation<MerchGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id);

}  // namespace kestrune::services::merch_product_metadata_service
