#include "services/product_tags_service.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "services/name_links.hpp"

namespace services::product_tags_service {

kestrune::Result<std::vector<std::pair<int32_t, std::optional<std::string>>>> get_product_tags(
    db::Connection& c, int32_t product_id) {
  return name_links::links_of(c, name_links::kTags, product_id);
}

kestrune::Status create(db::Connection& c, int32_t product_id,
                        const std::vector<std::string>& tags) {
  return name_links::attach(c, name_links::kTags, product_id, tags);
}

kestrune::Status delete_(db::Connection& c, int32_t product_tag_id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return db::delete_where(c, "product_tags", db::eq("product_tags", "id", product_tag_id));
}

}  // namespace services::product_tags_service
