#include "publishing/metadata.hpp"

namespace kestrune::publishing::metadata {

kestrune::Result<std::vector<int32_t>> product_ids_of_import_process(db::Connection& c,
                                                                     int32_t import_process_id) {
  auto products =
      services::query_products_service::get_products_by_import_process(c, import_process_id);
  if (!products) return products;
  std::vector<int32_t> ids;
  ids.reserve(products->size());
  for (const auto& p : *products) ids.push_back(p.product.id);
  return ids;
}

// The products that cannot be read (no database) and the count that fails have texts of their own.
kestrune::Result<int64_t> process_count(services::query_products_service::ProcessCount count) {
  if (!count) return kestrune::fail("Error retrieving product: " + count.error());
  if (!*count) return kestrune::fail("Query error: " + count->error());
  return std::move(count).value();
}

}  // namespace kestrune::publishing::metadata
