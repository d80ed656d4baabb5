#pragma once
// One marketplace's listing texts generated and stored for every product of an import process.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/field.hpp"

namespace kestrune::models {
struct GenImportProcessMetadataArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::metadata_batch {

// What a run did, so that the interface can tell a run with nothing to generate from one whose
// AI service answered nothing and from one whose rows could not be written.
struct GeneratedListings {
  int32_t needed = 0;    // products the marketplace's rule sent to the AI service
  int32_t answered = 0;  // of those, products it answered listing texts for
  int32_t written = 0;   // of those, products whose row was written

  static constexpr auto fields() {
    using G = GeneratedListings;
    return std::make_tuple(models::field("needed", &G::needed),
                           models::field("answered", &G::answered),
                           models::field("written", &G::written));
  }
};

// Goes through the products newest first, one at a time, and by the product's existing row
// decides whether to generate: "merch" only for products without a row, "teepublic" only for
// rows without a title, "tiktokshop" and "redbubble" always; any other platform does nothing.
// A product's row is written only when the service really answered with listing texts; a failed
// write is passed over. Fails when the products cannot be read, and stops at the first
// generation that finds no readable settings row (rows already written stay).
kestrune::Result<GeneratedListings> generate_for_import_process(
    db::Connection& c, const models::GenImportProcessMetadataArgs& args);

}  // namespace kestrune::publishing::metadata_batch
