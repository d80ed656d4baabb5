#pragma once
// Product search, reads and updates, tags and categories: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace commands::products {

using LinkPairs = std::vector<std::pair<int32_t, std::optional<std::string>>>;

models::ProductsCount get_all_products_count(db::Connection& c);
kestrune::Result<std::optional<models::Product>> get_product(db::Connection& c, int32_t product_id);
kestrune::Result<models::StreamedList> query_products(db::Connection& c, std::string search_term,
                                                      std::string from_created_at,
                                                      std::optional<std::string> to_created_at,
                                                      std::vector<int32_t> tag_ids);
kestrune::Result<models::StreamedList> get_products_by_import_process(db::Connection& c,
                                                                      int32_t import_process_id);
kestrune::Result<std::vector<models::Image>> get_product_images(db::Connection& c,
                                                                int32_t product_id);
kestrune::Result<LinkPairs> get_product_tags(db::Connection& c, int32_t product_id);
kestrune::Result<LinkPairs> get_product_categories(db::Connection& c, int32_t product_id);
kestrune::Status delete_products(db::Connection& c, std::vector<int32_t> product_ids);
kestrune::Status update_products(db::Connection& c, std::vector<int32_t> product_ids,
                                 std::optional<std::string> new_title);
kestrune::Status update_product_title(db::Connection& c, int32_t product_id, std::string new_title);
kestrune::Status update_products_design_color(db::Connection& c, std::vector<int32_t> product_ids,
                                              std::string design_color);
kestrune::Status create_product_tags(db::Connection& c, int32_t product_id,
                                     std::vector<std::string> tags);
kestrune::Status create_product_categories(db::Connection& c, int32_t product_id,
                                           std::vector<std::string> categories);
kestrune::Status delete_product_tag(db::Connection& c, int32_t product_tag_id);

}  // namespace commands::products
