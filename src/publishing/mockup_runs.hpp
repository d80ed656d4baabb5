#pragma once
// Mockup images for one product or a whole import process: earlier mockup rows of each product
// go first, then a fixed template or one picked at random from the group is rendered.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct CreateMockupImagesForImportProcessArgs;
struct CreateProductMockupArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::mockups {

// mockup_id 0 picks a template of the group whose background class is the design's. Fails
// only for an id without a product and for a product with images but no design link; render
// failures are printed or dropped.
kestrune::Status create_product_mockup(db::Connection& c,
                                       const models::CreateProductMockupArgs& args);

// The same for every product of the import process, one after another, highest id first; a
// product with images but no design link stops the run there.
kestrune::Status create_mockup_images_for_import_process(
    db::Connection& c, const models::CreateMockupImagesForImportProcessArgs& args);

}  // namespace kestrune::publishing::mockups
