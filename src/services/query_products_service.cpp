#include "services/query_products_service.hpp"

#include <iostream>
#include <unordered_map>

#include "db/connection.hpp"
#include "models/query.hpp"

namespace services::query_products_service {
namespace {

using models::Image;
using models::Product;

db::Condition linked_to(int32_t import_process_id) {
  return db::eq("product_import_processes", "import_process_id", import_process_id);
}

// Products joined with their links to one import process, highest product id first.
std::string products_of_process_sql(const db::Condition& condition) {
  return "SELECT " + models::select_list<Product>() + products_joined_with_links() +
         db::where_clause(condition) + " ORDER BY " +
         db::qualified("product_import_processes", "product_id") + " DESC";
}

int64_t count_or_zero(kestrune::Result<int64_t> count) {
  return count ? *count : 0;
}

int64_t count_all_products() {
  auto c = db::establish_connection();
  if (!c) return 0;
  return count_or_zero(db::count_all(*c, Product::table));
}

int64_t count_flagged(const char* column) {
  auto c = db::establish_connection();
  if (!c) return 0;
  return count_or_zero(db::count_where(*c, Product::table,
                                       db::eq(Product::table, column, models::bind_value(true))));
}

std::string search_from_products() {
  return "SELECT `p`.* FROM `products` AS `p` INNER JOIN `products_fts` AS `f` ON `p`.`id` = "
         "`f`.`rowid`";
}

// The same rows as joining the tag links onto the products, with the links leading: left to
// itself the planner walks the whole full-text table and scans the links once per product,
// which takes hours on a large catalogue. CROSS JOIN fixes the order of the loops.
std::string search_from_tag_links() {
  return "SELECT `p`.* FROM `product_tags` AS `t` CROSS JOIN `products` AS `p` ON `p`.`id` = "
         "`t`.`product_id` CROSS JOIN `products_fts` AS `f` ON `p`.`id` = `f`.`rowid`";
}

}  // namespace

std::string products_joined_with_links() {
  return " FROM (" + db::quote("products") + " INNER JOIN " +
         db::quote("product_import_processes") + " ON (" + db::qualified("products", "id") + " = " +
         db::qualified("product_import_processes", "product_id") + "))";
}

kestrune::Result<models::WrittenList> query_products(
    const std::string& search_term, const std::string& from_created_at,
    const std::optional<std::string>& to_created_at, const std::vector<int32_t>& tag_ids) {
  std::cout << search_term << std::endl;
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  std::vector<db::Value> values;
  std::string sql = tag_ids.empty() ? search_from_products() : search_from_tag_links();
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
  return models::fetch_all_written<Product>(*c, sql, values);
}

models::ProductsCount get_all_products_count() {
  models::ProductsCount counts;
  counts.total = count_all_products();
  counts.total_teepublic_uploaded = count_flagged("teepublic_uploaded");
  counts.total_merch_uploaded = count_flagged("merch_uploaded");
  counts.total_tiktok_uploaded = count_flagged("tiktokshop_uploaded");
  counts.total_redbubble_uploaded = count_flagged("redbubble_uploaded");
  return counts;
}

kestrune::Result<std::optional<Product>> get_detail(int32_t product_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  return models::Select<Product>().where(db::eq("products", "id", product_id)).first(*c);
}

kestrune::Result<std::vector<ProductWithImages>> get_products_by_import_process(
    int32_t import_process_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  auto condition = linked_to(import_process_id);
  auto products =
      models::fetch_all<Product>(*c, products_of_process_sql(condition), condition.values);
  if (!products) return std::vector<ProductWithImages>{};

  std::vector<int32_t> ids;
  ids.reserve(products->size());
  for (const auto& p : *products) ids.push_back(p.id);
  auto images = models::Select<Image>().where(db::in("images", "product_id", ids)).all(*c);
  if (!images) return std::move(images).take_error();

  std::unordered_map<int32_t, std::vector<Image>> by_product;
  for (auto& image : *images) by_product[image.product_id].push_back(std::move(image));
  std::vector<ProductWithImages> out;
  out.reserve(products->size());
  for (auto& p : *products) {
    std::vector<Image> own;
    // Taken out of the map: a product linked twice carries its images only the first time.
    if (auto node = by_product.extract(p.id)) own = std::move(node.mapped());
    out.push_back({std::move(p), std::move(own)});
  }
  return out;
}

kestrune::Result<int64_t> count_products_by_import_process(int32_t import_process_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  auto condition = linked_to(import_process_id);
  return db::read_int64(
      *c, "SELECT COUNT(*)" + products_joined_with_links() + db::where_clause(condition),
      condition.values);
}

kestrune::Result<std::vector<Product>> get_products_by_import_process_not_upload_merch(
    int32_t import_process_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  auto condition = db::eq("products", "merch_uploaded", models::bind_value(false)) &&
                   linked_to(import_process_id);
  return models::fetch_all<Product>(*c, products_of_process_sql(condition), condition.values);
}

}  // namespace services::query_products_service
