#include "commands/products.hpp"

#include "services/delete_products_service.hpp"
#include "services/product_categories_service.hpp"
#include "services/product_images_service.hpp"
#include "services/product_tags_service.hpp"
#include "services/query_products_service.hpp"
#include "services/update_product_service.hpp"

namespace commands::products {

namespace query = services::query_products_service;
namespace update = services::update_product_service;

models::ProductsCount get_all_products_count() {
  return query::get_all_products_count();
}

kestrune::Result<std::optional<models::Product>> get_product(int32_t product_id) {
  auto product = query::get_detail(product_id);
  if (!product) return kestrune::fail("Error retrieving product: " + product.error());
  return product;
}

kestrune::Result<models::StreamedList> query_products(std::string search_term,
                                                      std::string from_created_at,
                                                      std::optional<std::string> to_created_at,
                                                      std::vector<int32_t> tag_ids) {
  return query::query_products(search_term, from_created_at, to_created_at, tag_ids);
}

kestrune::Result<models::StreamedList> get_products_by_import_process(int32_t import_process_id) {
  auto products = query::stream_products_by_import_process(import_process_id);
  if (!products) return kestrune::fail("Error retrieving product: " + products.error());
  return std::move(*products).on_failure([](models::ListFailure failure) {
    if (!failure.resolved)
      failure.value = "Error retrieving product: " + failure.value.get<std::string>();
    return failure;
  });
}

kestrune::Result<std::vector<models::Image>> get_product_images(int32_t product_id) {
  return services::product_images_service::get_product_images(product_id);
}

kestrune::Result<LinkPairs> get_product_tags(int32_t product_id) {
  return services::product_tags_service::get_product_tags(product_id);
}

kestrune::Result<LinkPairs> get_product_categories(int32_t product_id) {
  return services::product_categories_service::get_product_categories(product_id);
}

kestrune::Status delete_products(std::vector<int32_t> product_ids) {
  return services::delete_products_service::call(product_ids);
}

// Every title edit also empties the description, as imports do.
kestrune::Status update_products(std::vector<int32_t> product_ids,
                                 std::optional<std::string> new_title) {
  return update::call(product_ids, new_title, std::string());
}

kestrune::Status update_product_title(int32_t product_id, std::string new_title) {
  return update::call({product_id}, new_title, std::string());
}

kestrune::Status update_products_design_color(std::vector<int32_t> product_ids,
                                              std::string design_color) {
  return update::update_design_color_with_metadata(product_ids, design_color);
}

kestrune::Status create_product_tags(int32_t product_id, std::vector<std::string> tags) {
  return services::product_tags_service::create(product_id, tags);
}

kestrune::Status create_product_categories(int32_t product_id,
                                           std::vector<std::string> categories) {
  return services::product_categories_service::create(product_id, categories);
}

kestrune::Status delete_product_tag(int32_t product_tag_id) {
  return services::product_tags_service::delete_(product_tag_id);
}

}  // namespace commands::products
