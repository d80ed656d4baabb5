/*
 * Lists, creates and removes a product's tag links. The first two go through the shared link-table
 * code with the tag tables; removal runs its own statement here and so opens the connection
 * itself.
 */
#include "services/product_tags_service.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "models/args/products.hpp"
#include "services/name_links.hpp"

namespace kestrune::services::product_tags_service {

kestrune::Result<std::vector<std::pair<int32_t, std::optional<std::string>>>> get_product_tags(
    db::Connection& c, const models::ProductIdArgs& args) {
  return name_links::links_of(c, name_links::kTags, args.product_id);
}

kestrune::Status create(db::Connection& c, const models::CreateProductTagsArgs& args) {
  return name_links::attach(c, name_links::kTags, args.product_id, args.tags);
}

kestrune::Status delete_(db::Connection& c, const models::ProductTagIdArgs& args) {
  if (auto opened = c.open(); !opened) return opened;
  // The id is the link id that get_product_tags gives first in each pair, not a tag_id.
  return db::delete_where(c, "product_tags", db::eq("product_tags", "id", args.product_tag_id));
}

}  // namespace kestrune::services::product_tags_service
