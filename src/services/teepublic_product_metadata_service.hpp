#pragma once
// Teepublic listing texts, keyed by product.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "models/models.hpp"

namespace services::teepublic_product_metadata_service {

// Sets `color` on every row of the product; answers like `update`.
kestrune::Result<models::TeepublicProductMetadata> update_color(int32_t product_id,
                                                                const std::string& color);

}  // namespace services::teepublic_product_metadata_service
