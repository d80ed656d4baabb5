#include "services/product_categories_service.hpp"

#include "services/name_links.hpp"

namespace services::product_categories_service {

kestrune::Result<std::vector<std::pair<int32_t, std::optional<std::string>>>>
get_product_categories(db::Connection& c, int32_t product_id) {
  return name_links::links_of(c, name_links::kCategories, product_id);
}

kestrune::Status create(db::Connection& c, int32_t product_id,
                        const std::vector<std::string>& categories) {
  return name_links::attach(c, name_links::kCategories, product_id, categories);
}

}  // namespace services::product_categories_service
