// Products: their titles, colours, tags, categories and images.
#include "commands/products.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace products = commands::products;

std::vector<CommandRow> products_commands() {
  return {
      sync<&products::get_all_products_count>("get_all_products_count"),
      sync<&products::get_product>("get_product", "product_id"),
      sync<empty_on_failure<&products::query_products>>(
          "query_products", "search_term", "from_created_at", "to_created_at", "tag_ids"),
      sync<&products::get_products_by_import_process>("get_products_by_import_process",
                                                      "import_process_id"),
      sync<empty_on_failure<&products::get_product_images>>("get_product_images", "product_id"),
      sync<empty_on_failure<&products::get_product_tags>>("get_product_tags", "product_id"),
      sync<empty_on_failure<&products::get_product_categories>>("get_product_categories",
                                                                "product_id"),
      sync<null_on_failure<&products::delete_products>>("delete_products", "product_ids"),
      sync<null_on_failure<&products::update_products>>("update_products", "product_ids",
                                                        "new_title"),
      sync<null_on_failure<&products::update_product_title>>("update_product_title", "product_id",
                                                             "new_title"),
      sync<null_on_failure<&products::update_products_design_color>>("update_products_design_color",
                                                                     "product_ids", "design_color"),
      sync<null_on_failure<&products::create_product_tags>>("create_product_tags", "product_id",
                                                            "tags"),
      sync<null_on_failure<&products::create_product_categories>>("create_product_categories",
                                                                  "product_id", "categories"),
      sync<null_on_failure<&products::delete_product_tag>>("delete_product_tag", "product_tag_id"),
  };
}

}  // namespace dispatch
