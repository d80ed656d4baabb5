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

models::ProductsCount get_all_products_count(db::Connection& c) {
  return query::get_all_products_count(c);
}

kestrune::Result<std::optional<models::Product>> get_product(db::Connection& c,
                                                             int32_t product_id) {
  auto product = query::get_detail(c, product_id);
  if (!product) return kestrune::fail("Error retrieving product: " + product.error());
  return product;
}

kestrune::Result<models::StreamedList> query_products(db::Connection& c, std::string search_term,
                                                      std::string from_created_at,
                                                      std::optional<std::string> to_created_at,
                                                      std::vector<int32_t> tag_ids) {
  return query::query_products(c, search_term, from_created_at, to_created_at, tag_ids);
}

kestrune::Result<models::StreamedList> get_products_by_import_process(db::Connection& c,
                                                                      int32_t import_process_id) {
  auto products = query::stream_products_by_import_process(c, import_process_id);
  if (!products) return kestrune::fail("Error retrieving product: " + products.error());
  return std::move(*products).on_failure([](models::ListFailure failure) {
    if (!failure.resolved)
      failure.value = "Error retrieving product: " + failure.value.get<std::string>();
    return failure;
  });
}

kestrune::Result<std::vector<models::Image>> get_product_images(db::Connection& c,
                                                                int32_t product_id) {
  return services::product_images_service::get_product_images(c, product_id);
}

kestrune::Result<LinkPairs> get_product_tags(db::Connection& c, int32_t product_id) {
  return services::product_tags_service::get_product_tags(c, product_id);
}

kestrune::Result<LinkPairs> get_product_categories(db::Connection& c, int32_t product_id) {
  return services::product_categories_service::get_product_categories(c, product_id);
}

kestrune::Status delete_products(db::Connection& c, std::vector<int32_t> product_ids) {
  return services::delete_products_service::call(c, product_ids);
}

// Every title edit also empties the description, as imports do.
kestrune::Status update_products(db::Connection& c, std::vector<int32_t> product_ids,
                                 std::optional<std::string> new_title) {
  return update::call(c, product_ids, new_title, std::string());
}

kestrune::Status update_product_title(db::Connection& c, int32_t product_id,
                                      std::string new_title) {
  return update::call(c, {product_id}, new_title, std::string());
}

kestrune::Status update_products_design_color(db::Connection& c, std::vector<int32_t> product_ids,
                                              std::string design_color) {
  return update::update_design_color_with_metadata(c, product_ids, design_color);
}

kestrune::Status create_product_tags(db::Connection& c, int32_t product_id,
                                     std::vector<std::string> tags) {
  return services::product_tags_service::create(c, product_id, tags);
}

kestrune::Status create_product_categories(db::Connection& c, int32_t product_id,
                                           std::vector<std::string> categories) {
  return services::product_categories_service::create(c, product_id, categories);
}

kestrune::Status delete_product_tag(db::Connection& c, int32_t product_tag_id) {
  return services::product_tags_service::delete_(c, product_tag_id);
}

}  // namespace commands::products
