#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "models/inputs.hpp"

namespace services::import_products_service {

// Stores the products of a folder scan in a new import process; its id, or 0 on failure.
int32_t call(const std::string& import_path,
             const std::vector<models::FolderFiles>& product_params);

}  // namespace services::import_products_service
