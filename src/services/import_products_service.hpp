#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct ImportProductsArgs;
}  // namespace kestrune::models

namespace kestrune::services::import_products_service {

// Stores the products of a folder scan in a new import process; answers its id.
kestrune::Result<int32_t> import_products(db::Connection& c,
                                          const models::ImportProductsArgs& args);

}  // namespace kestrune::services::import_products_service
