#pragma once
// Teepublic listing texts, keyed by product.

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
struct GenMetadataArgs;
struct TeepublicMetadataArgs;
}  // namespace kestrune::models

namespace kestrune::services::teepublic_product_metadata_service {

using TeepublicGenData = models::TeepublicGenData;

// The product's row with the lowest id, or nothing.
kestrune::Result<std::optional<models::TeepublicProductMetadata>> get_detail(db::Connection& c,
                                                                             int32_t product_id);

// Adds a row; `print_on_front` and `print_on_back` stay NULL.
kestrune::Result<models::TeepublicProductMetadata> create(
    db::Connection& c, const models::TeepublicMetadataArgs& args);

// Writes the five texts on every row of the product, NULL for an absent value, and answers the
// updated row with the lowest id.
kestrune::Result<models::TeepublicProductMetadata> update(
    db::Connection& c, const models::TeepublicMetadataArgs& args);

// Sets `color` on every row of the product; answers like `update`.
kestrune::Result<models::TeepublicProductMetadata> update_color(db::Connection& c,
                                                                int32_t product_id,
                                                                const std::string& color);

kestrune::Result<int64_t> count_teepublic_metadata_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids);
kestrune::Result<int64_t> count_uploaded_teepublic_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids);
// The same two counts over the products of an import process, each in one statement.
query_products_service::ProcessCount count_teepublic_metadata_by_import_process(
    db::Connection& c, int32_t import_process_id);
query_products_service::ProcessCount count_uploaded_teepublic_by_import_process(
    db::Connection& c, int32_t import_process_id);

// Every row of the listed products, in ascending row id.
kestrune::Result<std::vector<models::TeepublicProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids);

// The texts the prompt's service writes for the product. The placeholders when the prompt or
// the product cannot be found; fails, before sending, only without a readable settings row.
// The additional information is not used.
kestrune::Result<TeepublicGenData> auto_generate(db::Connection& c,
                                                 const models::GenMetadataArgs& args);

// The same generation with what the service answered, for callers that store the texts.
kestrune::Result<listing_generation::Generation<TeepublicGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id);

}  // namespace kestrune::services::teepublic_product_metadata_service
