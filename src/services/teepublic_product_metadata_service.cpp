#include "services/teepublic_product_metadata_service.hpp"

#include "db/connection.hpp"
#include "models/query.hpp"

namespace services::teepublic_product_metadata_service {

kestrune::Result<models::TeepublicProductMetadata> update_color(int32_t product_id,
                                                          const std::string& color) {
  auto c = db::establish_connection();
  if (!c) return kestrune::Error{"Error updating teepublic metadata: " + c.error()};
  auto row = models::update_returning<models::TeepublicProductMetadata>(
      *c, db::Update("teepublic_product_metadata")
              .set("color", color)
              .where(db::eq("teepublic_product_metadata", "product_id", product_id)));
  if (!row) return kestrune::Error{"Error updating teepublic metadata: " + row.error()};
  return row;
}

}  // namespace services::teepublic_product_metadata_service
