#include "services/product_tags_service.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "services/name_links.hpp"

namespace services::product_tags_service {

std::vector<std::pair<int32_t, std::optional<std::string>>> get_product_tags(int32_t product_id) {
  return name_links::links_of(name_links::kTags, product_id);
}

void delete_(int32_t product_tag_id) {
  auto c = db::establish_connection();
  if (c) (void)db::delete_where(*c, "product_tags", db::eq("product_tags", "id", product_tag_id));
}

}  // namespace services::product_tags_service
