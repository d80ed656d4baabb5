#include "commands/products.hpp"

namespace commands {

kestrune::NotBuilt get_all_products_count() {
  return {};
}
kestrune::NotBuilt get_product(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt query_products(std::string /*search_term*/, std::string /*from_created_at*/,
                                  std::optional<std::string> /*to_created_at*/,
                                  std::vector<int32_t> /*tag_ids*/) {
  return {};
}
kestrune::NotBuilt get_products_by_import_process(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt get_product_images(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt get_product_tags(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt get_product_categories(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt delete_products(std::vector<int32_t> /*product_ids*/) {
  return {};
}
kestrune::NotBuilt update_products(std::vector<int32_t> /*product_ids*/,
                                   std::optional<std::string> /*new_title*/) {
  return {};
}
kestrune::NotBuilt update_product_title(int32_t /*product_id*/, std::string /*new_title*/) {
  return {};
}
kestrune::NotBuilt update_products_design_color(std::vector<int32_t> /*product_ids*/,
                                                std::string /*design_color*/) {
  return {};
}
kestrune::NotBuilt create_product_tags(int32_t /*product_id*/, std::vector<std::string> /*tags*/) {
  return {};
}
kestrune::NotBuilt create_product_categories(int32_t /*product_id*/,
                                             std::vector<std::string> /*categories*/) {
  return {};
}
kestrune::NotBuilt delete_product_tag(int32_t /*product_tag_id*/) {
  return {};
}

}  // namespace commands
