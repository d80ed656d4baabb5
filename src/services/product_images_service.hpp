#pragma once
#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct DeleteImageArgs;
struct ProductIdArgs;
}  // namespace kestrune::models

namespace kestrune::services::product_images_service {

// The product's images in storage order.
kestrune::Result<std::vector<models::Image>> get_product_images(db::Connection& c,
                                                                const models::ProductIdArgs& args);

// Adds one image row; the row itself is not read back.
kestrune::Status create(db::Connection& c, const models::NewImage& image);

// Removes the row with that id; the image file is not touched.
kestrune::Status delete_(db::Connection& c, const models::DeleteImageArgs& args);

// Removes the rows with these ids together: either all of them go or none does. Files stay.
kestrune::Status delete_all(db::Connection& c, const std::vector<int32_t>& image_ids);

}  // namespace kestrune::services::product_images_service
