#pragma once
// The product commands that add something to the service they call: a failure prefix, or the
// empty description every title edit writes.

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct ImportProcessIdArgs;
struct ProductIdArgs;
struct UpdateProductTitleArgs;
struct UpdateProductsArgs;
}  // namespace kestrune::models

namespace kestrune::commands::products {

kestrune::Result<std::optional<models::Product>> get_product(db::Connection& c,
                                                             const models::ProductIdArgs& args);
kestrune::Result<models::StreamedListOf<models::ProductWithImages>> get_products_by_import_process(
    db::Connection& c, const models::ImportProcessIdArgs& args);
kestrune::Status update_products(db::Connection& c, const models::UpdateProductsArgs& args);
kestrune::Status update_product_title(db::Connection& c,
                                      const models::UpdateProductTitleArgs& args);

}  // namespace kestrune::commands::products
