#pragma once
// Amazon listing texts, keyed by product. They are read and added, never changed.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/gen_data.hpp"
#include "models/models.hpp"
#include "services/listing_generation.hpp"

namespace kestrune::models {
struct CreateAmzMetadataArgs;
struct GenAmzMetadataArgs;
}  // namespace kestrune::models

namespace kestrune::services::amz_product_metadata_service {

using AmzGenData = models::AmzGenData;

// The product's row with the lowest id, or nothing.
kestrune::Result<std::optional<models::AmzProductMetadata>> get_detail(db::Connection& c,
                                                                       int32_t product_id);

kestrune::Result<models::AmzProductMetadata> create(db::Connection& c,
                                                    const models::CreateAmzMetadataArgs& args);

// The texts the prompt's service writes for the product. The placeholders when the prompt or
// the product cannot be found; fails, before sending, only without a readable settings row.
// The additional information is not used.
kestrune::Result<AmzGenData> auto_generate(db::Connection& c,
                                           const models::GenAmzMetadataArgs& args);

}  // namespace kestrune::services::amz_product_metadata_service
