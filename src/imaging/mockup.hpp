#pragma once
// The mockup renderer: one product's design pasted onto the photos of one template, each result
// saved as "{n}.png" in a new folder named after the product and added to its images.

#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::helpers::mockup {

// "Mockup created successfully." once the boxes are gone through, or "Design link is empty."
// when there is nothing to paste; otherwise the error text of the step that stopped the run.
// Files and rows written before a failure stay.
kestrune::Result<std::string> create_mockup_for_product(db::Connection& c,
                                                        const models::Product& product,
                                                        const models::Mockup& mockup,
                                                        const std::string& output_folder);

}  // namespace kestrune::helpers::mockup
