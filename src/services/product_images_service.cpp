#include "services/product_images_service.hpp"

#include "db/connection.hpp"
#include "models/query.hpp"

namespace services::product_images_service {

kestrune::Result<std::vector<models::Image>> get_product_images(int32_t product_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  return models::Select<models::Image>().where(db::eq("images", "product_id", product_id)).all(*c);
}

}  // namespace services::product_images_service
