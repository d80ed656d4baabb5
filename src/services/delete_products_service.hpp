#pragma once
#include <cstdint>
#include <vector>

namespace services::delete_products_service {

// Deletes the products in one statement; a refusal (rows still referring to them) is dropped.
void call(const std::vector<int32_t>& product_ids);

}  // namespace services::delete_products_service
