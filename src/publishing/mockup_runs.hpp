#pragma once
// Mockup images for one product or a whole import process: a fixed template or one picked at
// random from the group is rendered, and each product's earlier mockup rows give way to the new
// ones once they are made.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct CreateMockupImagesForImportProcessArgs;
struct CreateProductMockupArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::mockups {

// mockup_id 0 picks a template of the group whose background class is the design's. Fails,
// changing nothing, without an output folder, without a template to render (none chosen, an id
// or group without templates, none of the design's class), for an id without a product and for
// a product with images but no design link; render failures are printed or dropped.
kestrune::Status create_product_mockup(db::Connection& c,
                                       const models::CreateProductMockupArgs& args);

// The same for every product of the import process, one after another, highest id first; a
// product with images but no design link stops the run there. A product without a template of
// its class keeps its images and the run goes on; the run fails only when that is every product.
kestrune::Status create_mockup_images_for_import_process(
    db::Connection& c, const models::CreateMockupImagesForImportProcessArgs& args);

}  // namespace kestrune::publishing::mockups
