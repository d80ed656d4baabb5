#include "services/product_images_service.hpp"

#include "db/connection.hpp"
#include "models/query.hpp"

namespace services::product_images_service {

std::vector<models::Image> get_product_images(int32_t product_id) {
  auto c = db::establish_connection();
  if (!c) return {};
  auto images =
      models::Select<models::Image>().where(db::eq("images", "product_id", product_id)).all(*c);
  return images ? std::move(*images) : std::vector<models::Image>{};
}

}  // namespace services::product_images_service
