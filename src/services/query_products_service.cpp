#include "services/query_products_service.hpp"

#include <unordered_map>

#include "db/connection.hpp"
#include "models/query.hpp"

namespace services::query_products_service {
namespace {

using models::Image;
using models::Product;

// Products joined with their links to one import process, highest product id first.
std::string products_of_process_sql(const db::Condition& condition) {
  return "SELECT " + models::select_list<Product>() + " FROM (" + db::quote("products") +
         " INNER JOIN " + db::quote("product_import_processes") + " ON (" +
         db::qualified("products", "id") + " = " +
         db::qualified("product_import_processes", "product_id") + "))" +
         db::where_clause(condition) + " ORDER BY " +
         db::qualified("product_import_processes", "product_id") + " DESC";
}

}  // namespace

kestrune::Result<std::optional<Product>> get_detail(int32_t product_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  return models::Select<Product>().where(db::eq("products", "id", product_id)).first(*c);
}

kestrune::Result<std::vector<ProductWithImages>> get_products_by_import_process(
    int32_t import_process_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  auto condition = db::eq("product_import_processes", "import_process_id", import_process_id);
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

kestrune::Result<std::vector<Product>> get_products_by_import_process_not_upload_merch(
    int32_t import_process_id) {
  auto c = db::establish_connection();
  if (!c) return std::move(c).take_error();
  auto condition = db::eq("products", "merch_uploaded", models::bind_value(false)) &&
                   db::eq("product_import_processes", "import_process_id", import_process_id);
  return models::fetch_all<Product>(*c, products_of_process_sql(condition), condition.values);
}

}  // namespace services::query_products_service
