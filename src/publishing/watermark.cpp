#include "publishing/watermark.hpp"

#include "models/args/products.hpp"
#include "net/upload_server.hpp"
#include "services/query_products_service.hpp"
#include "services/update_product_service.hpp"

namespace kestrune::publishing::watermark {

void remove_for_product(db::Connection& c, const models::ProductIdArgs& args) {
  auto product = services::query_products_service::get_detail(c, args.product_id);
  if (!product || !*product || !(*product)->link) return;
  auto sent = net::upload_server::remove_watermark((*product)->link);
  if (!sent || sent->status < 200 || sent->status > 299) return;
  kestrune::best_effort(
      services::update_product_service::mark_watermark_removed(c, {args.product_id}),
      "the flag is a record of the server's answer; the interface reads the product again");
}

void remove_for_products(db::Connection& c, const models::ProductIdsArgs& args) {
  for (int32_t product_id : args.product_ids) remove_for_product(c, {.product_id = product_id});
}

}  // namespace kestrune::publishing::watermark
