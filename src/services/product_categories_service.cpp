/*
 * Lists and creates a product's category links by passing the category tables to the shared
 * link-table code, which holds the queries and the transaction; a change there also reaches the
 * product tags.
 */
#include "services/product_categories_service.hpp"

#include "models/args/products.hpp"
#include "services/name_links.hpp"

namespace kestrune::services::product_categories_service {

kestrune::Result<std::vector<std::pair<int32_t, std::optional<std::string>>>>
get_product_categories(db::Connection& c, const models::ProductIdArgs& args) {
  return name_links::links_of(c, name_links::kCategories, args.product_id);
}

kestrune::Status create(db::Connection& c, const models::CreateProductCategoriesArgs& args) {
  return name_links::attach(c, name_links::kCategories, args.product_id, args.categories);
}

}  // namespace kestrune::services::product_categories_service
