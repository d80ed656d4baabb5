#pragma once
#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct ProductIdsArgs;
}  // namespace kestrune::models

namespace kestrune::services::delete_products_service {

// Deletes the products in one statement: all of them, or none while any is still referred to.
kestrune::Status delete_products(db::Connection& c, const models::ProductIdsArgs& args);

}  // namespace kestrune::services::delete_products_service
