#pragma once
// Watermark removal is the upload server's work: it is handed the path of the product's design
// file, and the product is flagged `removed_watermark` when the server answers with a success
// status. Every other outcome is silent; the interface reads the product again to learn it.

#include <cstdint>
#include <vector>

#include "db/sqlite.hpp"

namespace kestrune::models {
struct ProductIdArgs;
struct ProductIdsArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::watermark {

// A product without a link sends nothing; an empty link is sent as an empty path.
void remove_for_product(db::Connection& c, const models::ProductIdArgs& args);

// One product after another, in list order; a failed one does not stop the rest.
void remove_for_products(db::Connection& c, const models::ProductIdsArgs& args);

}  // namespace kestrune::publishing::watermark
