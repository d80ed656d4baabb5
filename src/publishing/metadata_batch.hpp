#pragma once
// One marketplace's listing texts generated and stored for every product of an import process.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct GenImportProcessMetadataArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::metadata_batch {

// Goes through the products newest first, one at a time, and by the product's existing row
// decides whether to generate: "merch" only for products without a row, "teepublic" only for
// rows without a title, "tiktokshop" and "redbubble" always; any other platform does nothing.
// A product's row is written only when the service really answered with listing texts; a failed
// write is passed over. Fails when the products cannot be read, and stops at the first
// generation that finds no readable settings row (rows already written stay).
kestrune::Status generate_for_import_process(db::Connection& c,
                                             const models::GenImportProcessMetadataArgs& args);

}  // namespace kestrune::publishing::metadata_batch
