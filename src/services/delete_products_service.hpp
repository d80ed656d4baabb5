#pragma once
#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace services::delete_products_service {

// Deletes the products in one statement: all of them, or none while any is still referred to.
kestrune::Status call(db::Connection& c, const std::vector<int32_t>& product_ids);

}  // namespace services::delete_products_service
