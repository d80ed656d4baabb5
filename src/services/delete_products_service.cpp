#include "services/delete_products_service.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"

namespace services::delete_products_service {

kestrune::Status call(const std::vector<int32_t>& product_ids) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  return db::delete_where(*c, "products", db::in("products", "id", product_ids));
}

}  // namespace services::delete_products_service
