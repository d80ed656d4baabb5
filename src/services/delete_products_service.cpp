/*
 * Opens the connection first and returns that failure as it is; the ids then go into a single IN
 * condition.
 */
#include "services/delete_products_service.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "models/args/products.hpp"

namespace kestrune::services::delete_products_service {

kestrune::Status delete_products(db::Connection& c, const models::ProductIdsArgs& args) {
  if (auto opened = c.open(); !opened) return opened;
  return db::delete_where(c, "products", db::in("products", "id", args.product_ids));
}

}  // namespace kestrune::services::delete_products_service
