// Products: their titles, colours, tags, categories and images.
#include "commands/products.hpp"
#include "dispatch/rows.hpp"
#include "models/args/import_processes.hpp"
#include "models/args/mockups.hpp"
#include "models/args/products.hpp"
#include "models/args/publishing.hpp"
#include "services/delete_products_service.hpp"
#include "services/product_categories_service.hpp"
#include "services/product_images_service.hpp"
#include "services/product_tags_service.hpp"
#include "services/query_products_service.hpp"
#include "services/update_product_service.hpp"

namespace kestrune::dispatch {

namespace products = commands::products;
namespace query = services::query_products_service;
namespace tags = services::product_tags_service;
namespace categories = services::product_categories_service;

std::vector<CommandRow> products_commands() {
  return {
      sync<&query::get_all_products_count>("get_all_products_count"),
      sync<&products::get_product>("get_product"),
      sync<empty_on_failure<&query::query_products>>("query_products"),
      sync<&products::get_products_by_import_process>("get_products_by_import_process"),
      sync<empty_on_failure<&services::product_images_service::get_product_images>>(
          "get_product_images"),
      sync<empty_on_failure<&tags::get_product_tags>>("get_product_tags"),
      sync<empty_on_failure<&categories::get_product_categories>>("get_product_categories"),
      sync<null_on_failure<&services::delete_products_service::delete_products>>("delete_products"),
      sync<&products::update_products>("update_products"),
      sync<&products::update_product_title>("update_product_title"),
      sync<&services::update_product_service::update_design_color_with_metadata>(
          "update_products_design_color"),
      sync<null_on_failure<&tags::create>>("create_product_tags"),
      sync<null_on_failure<&categories::create>>("create_product_categories"),
      sync<null_on_failure<&tags::delete_>>("delete_product_tag"),
  };
}

}  // namespace kestrune::dispatch
