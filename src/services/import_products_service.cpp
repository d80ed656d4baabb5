/*
 * Turns the scanned products into one batch and hands it to the shared catalogue import, whose
 * result is returned unchanged.
 */
#include "services/import_products_service.hpp"

#include "models/args/design_import.hpp"
#include "services/catalogue_import.hpp"

namespace kestrune::services::import_products_service {

kestrune::Result<int32_t> import_products(db::Connection& c,
                                          const models::ImportProductsArgs& args) {
  catalogue_import::Batch batch{std::nullopt, "", args.import_path, "product", {}};
  batch.candidates.reserve(args.product_params.size());
  // Gives one candidate per entry in the order received, duplicates included.
  for (const auto& p : args.product_params) batch.candidates.push_back({p.title, p.images, ""});
  return catalogue_import::store(c, batch);
}

}  // namespace kestrune::services::import_products_service
