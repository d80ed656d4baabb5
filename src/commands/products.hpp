#pragma once
// Product search, reads and updates, tags and categories: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands {

kestrune::NotBuilt get_all_products_count();
kestrune::NotBuilt get_product(int32_t product_id);
kestrune::NotBuilt query_products(std::string search_term, std::string from_created_at,
                                  std::optional<std::string> to_created_at,
                                  std::vector<int32_t> tag_ids);
kestrune::NotBuilt get_products_by_import_process(int32_t import_process_id);
kestrune::NotBuilt get_product_images(int32_t product_id);
kestrune::NotBuilt get_product_tags(int32_t product_id);
kestrune::NotBuilt get_product_categories(int32_t product_id);
kestrune::NotBuilt delete_products(std::vector<int32_t> product_ids);
kestrune::NotBuilt update_products(std::vector<int32_t> product_ids,
                                   std::optional<std::string> new_title);
kestrune::NotBuilt update_product_title(int32_t product_id, std::string new_title);
kestrune::NotBuilt update_products_design_color(std::vector<int32_t> product_ids,
                                                std::string design_color);
kestrune::NotBuilt create_product_tags(int32_t product_id, std::vector<std::string> tags);
kestrune::NotBuilt create_product_categories(int32_t product_id,
                                             std::vector<std::string> categories);
kestrune::NotBuilt delete_product_tag(int32_t product_tag_id);

}  // namespace commands
