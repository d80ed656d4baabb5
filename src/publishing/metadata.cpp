/*
 * Reduces the import process's product list to bare ids, keeping its order and any repeats, for
 * the row reads and fallback counts in the header; a failed read passes on unchanged.
 */
#include "publishing/metadata.hpp"

namespace kestrune::publishing::metadata {

kestrune::Result<std::vector<int32_t>> product_ids_of_import_process(db::Connection& c,
                                                                     int32_t import_process_id) {
  auto products =
      services::query_products_service::get_products_by_import_process(c, import_process_id);
  if (!products) return std::move(products).take_error();
  std::vector<int32_t> ids;
  ids.reserve(products->size());
  for (const auto& p : *products) ids.push_back(p.product.id);
  return ids;
}

}  // namespace kestrune::publishing::metadata
