#pragma once
#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "models/models.hpp"

namespace services::product_images_service {

// The product's images in storage order.
kestrune::Result<std::vector<models::Image>> get_product_images(int32_t product_id);

}  // namespace services::product_images_service
