#include "services/merch_product_metadata_service.hpp"

#include "db/connection.hpp"
#include "models/query.hpp"

namespace services::merch_product_metadata_service {

kestrune::Result<models::MerchProductMetadata> update_color(int32_t product_id,
                                                          const std::string& color) {
  auto c = db::establish_connection();
  if (!c) return kestrune::Error{"Error updating merch metadata: " + c.error()};
  auto row = models::update_returning<models::MerchProductMetadata>(
      *c, db::Update("merch_product_metadata")
              .set("color", color)
              .where(db::eq("merch_product_metadata", "product_id", product_id)));
  if (!row) return kestrune::Error{"Error updating merch metadata: " + row.error()};
  return row;
}

}  // namespace services::merch_product_metadata_service
