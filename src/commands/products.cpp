#include "commands/products.hpp"

#include <iostream>

#include "db/connection.hpp"
#include "models/query.hpp"
#include "services/delete_products_service.hpp"
#include "services/merch_product_metadata_service.hpp"
#include "services/name_links.hpp"
#include "services/product_categories_service.hpp"
#include "services/product_images_service.hpp"
#include "services/product_tags_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"
#include "services/update_product_service.hpp"

namespace commands::products {
namespace {

int64_t count_or_zero(kestrune::Result<int64_t> count) {
  return count ? *count : 0;
}

// Each count on a connection of its own; a failed one is 0.
int64_t count_flag(const char* column) {
  auto c = db::establish_connection();
  if (!c) return 0;
  return count_or_zero(
      db::count_where(*c, "products", db::eq("products", column, models::bind_value(true))));
}

}  // namespace

models::ProductsCount get_all_products_count() {
  models::ProductsCount counts;
  if (auto c = db::establish_connection())
    counts.total = count_or_zero(db::count_all(*c, "products"));
  counts.total_teepublic_uploaded = count_flag("teepublic_uploaded");
  counts.total_merch_uploaded = count_flag("merch_uploaded");
  counts.total_tiktok_uploaded = count_flag("tiktokshop_uploaded");
  counts.total_redbubble_uploaded = count_flag("redbubble_uploaded");
  return counts;
}

kestrune::Result<std::optional<models::Product>> get_product(int32_t product_id) {
  auto product = services::query_products_service::get_detail(product_id);
  if (!product) return kestrune::Error{"Error retrieving product: " + product.error()};
  return product;
}

// The one hand-written statement: a full-text title match, creation-date bounds compared as
// text, and any of the tags, newest first. Every value is bound.
std::vector<models::Product> query_products(std::string search_term, std::string from_created_at,
                                            std::optional<std::string> to_created_at,
                                            std::vector<int32_t> tag_ids) {
  std::cout << search_term << std::endl;
  auto c = db::establish_connection();
  if (!c) return {};
  std::string sql =
      "SELECT `p`.* FROM `products` AS `p` INNER JOIN `products_fts` AS `f` ON `p`.`id` = "
      "`f`.`rowid`";
  std::vector<db::Value> values;
  if (!tag_ids.empty()) sql += " INNER JOIN `product_tags` AS `t` ON `p`.`id` = `t`.`product_id`";
  sql += " WHERE `p`.`created_at` >= ?";
  values.emplace_back(from_created_at);
  if (!tag_ids.empty()) {
    sql += " AND (";
    for (size_t i = 0; i < tag_ids.size(); ++i) {
      std::cout << tag_ids[i] << std::endl;
      sql += i ? " OR `t`.`tag_id` = ?" : "`t`.`tag_id` = ?";
      values.emplace_back(int64_t{tag_ids[i]});
    }
    sql += ")";
  }
  if (!search_term.empty()) {
    sql += " AND `f`.`title` MATCH ?";
    values.emplace_back(search_term);
  }
  if (to_created_at) {
    sql += " AND `p`.`created_at` <= ?";
    values.emplace_back(*to_created_at);
  }
  sql += " ORDER BY `p`.`created_at` DESC";
  auto products = models::fetch_all<models::Product>(*c, sql, values);
  return products ? std::move(*products) : std::vector<models::Product>{};
}

kestrune::Result<std::vector<services::query_products_service::ProductWithImages>>
get_products_by_import_process(int32_t import_process_id) {
  auto products =
      services::query_products_service::get_products_by_import_process(import_process_id);
  if (!products) return kestrune::Error{"Error retrieving product: " + products.error()};
  return products;
}

std::vector<models::Image> get_product_images(int32_t product_id) {
  return services::product_images_service::get_product_images(product_id);
}

LinkPairs get_product_tags(int32_t product_id) {
  return services::product_tags_service::get_product_tags(product_id);
}

LinkPairs get_product_categories(int32_t product_id) {
  return services::product_categories_service::get_product_categories(product_id);
}

void delete_products(std::vector<int32_t> product_ids) {
  services::delete_products_service::call(product_ids);
}

// Every title edit also empties the description, as imports do.
void update_products(std::vector<int32_t> product_ids, std::optional<std::string> new_title) {
  (void)services::update_product_service::call(product_ids, new_title, std::string());
}

void update_product_title(int32_t product_id, std::string new_title) {
  (void)services::update_product_service::call({product_id}, new_title, std::string());
}

void update_products_design_color(std::vector<int32_t> product_ids, std::string design_color) {
  for (int32_t id : product_ids) {
    (void)services::merch_product_metadata_service::update_color(id, design_color);
    (void)services::teepublic_product_metadata_service::update_color(id, design_color);
  }
  (void)services::update_product_service::update_products_design_color(product_ids, design_color);
}

void create_product_tags(int32_t product_id, std::vector<std::string> tags) {
  (void)services::name_links::attach(services::name_links::kTags, product_id, tags);
}

void create_product_categories(int32_t product_id, std::vector<std::string> categories) {
  (void)services::product_categories_service::create(product_id, categories);
}

void delete_product_tag(int32_t product_tag_id) {
  services::product_tags_service::delete_(product_tag_id);
}

}  // namespace commands::products
