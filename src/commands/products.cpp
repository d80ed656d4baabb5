/*
 * Runs the product commands on two services, one for reading and one for updating. Reads put
 * "Error retrieving product: " before a failure, and title edits share one service call that takes
 * a list of ids.
 */
#include "commands/products.hpp"

#include "models/args/import_processes.hpp"
#include "models/args/products.hpp"
#include "services/query_products_service.hpp"
#include "services/update_product_service.hpp"

namespace kestrune::commands::products {

namespace query = services::query_products_service;
namespace update = services::update_product_service;

kestrune::Result<std::optional<models::Product>> get_product(db::Connection& c,
                                                             const models::ProductIdArgs& args) {
  auto product = query::get_detail(c, args.product_id);
  // Only a failed read is reworded; an empty optional is a success and passes through.
  if (!product) return kestrune::fail("Error retrieving product: " + product.error());
  return product;
}

kestrune::Result<models::StreamedListOf<models::ProductWithImages>> get_products_by_import_process(
    db::Connection& c, const models::ImportProcessIdArgs& args) {
  auto products = query::stream_products_by_import_process(c, args.import_process_id);
  if (!products) return kestrune::fail("Error retrieving product: " + products.error());
  // A streamed list can fail after it has been handed out, when the check above has already
  // passed, so the same prefix is attached for later failures too.
  return std::move(*products).on_failure([](models::ListFailure failure) {
    // A failure marked resolved keeps its value untouched. Otherwise the value is read as a string
    // and prefixed, so "disk full" becomes "Error retrieving product: disk full".
    if (!failure.resolved)
      failure.value = "Error retrieving product: " + failure.value.get<std::string>();
    return failure;
  });
}

// Every title edit also empties the description, as imports do.
kestrune::Status update_products(db::Connection& c, const models::UpdateProductsArgs& args) {
  return update::update_title_and_description(c, args.product_ids, args.new_title, std::string());
}

kestrune::Status update_product_title(db::Connection& c,
                                      const models::UpdateProductTitleArgs& args) {
  // The braces make a list of one id, so a single edit takes the same path as update_products.
  return update::update_title_and_description(c, {args.product_id}, args.new_title, std::string());
}

}  // namespace kestrune::commands::products
