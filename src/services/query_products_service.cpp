#include "services/query_products_service.hpp"

#include <iostream>
#include <memory>

#include "core/console.hpp"
#include "db/connection.hpp"
#include "models/args/products.hpp"
#include "models/query.hpp"

namespace kestrune::services::query_products_service {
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

// The two statements of an import process's products with their images, read side by side on
// one connection: the products newest first, and every image of them in the same product order.
// A list written after the command has returned keeps the connection with it.
struct ProcessRows {
  explicit ProcessRows(db::Connection& on) : connection(&on) {}
  explicit ProcessRows(db::Connection&& taken) : kept(std::move(taken)), connection(&*kept) {}
  ProcessRows(const ProcessRows&) = delete;
  ProcessRows& operator=(const ProcessRows&) = delete;

  std::optional<db::Connection> kept;
  db::Connection* connection;
  std::optional<db::Statement> products, images;
};

enum class Keep { connection, nothing };

std::string images_of_process_sql() {
  return "SELECT " + models::select_list<Image>() + " FROM " + db::quote("images") + " WHERE " +
         db::qualified("images", "product_id") + " IN (SELECT " +
         db::qualified("product_import_processes", "product_id") + " FROM " +
         db::quote("product_import_processes") + db::where_clause(linked_to(0)) + ") ORDER BY " +
         db::qualified("images", "product_id") + " DESC, " + db::qualified("images", "id") + " ASC";
}

// Where reading stopped: in the product rows (the answer is then the empty list), in the image
// rows (the answer is the error), or because the visitor stopped.
struct WalkFailure {
  bool in_products;
  std::string text;
};

// The connection and both statements, bound; a failure here is the error. A product statement
// that cannot be prepared is left empty, as a product read that fails, and then the image
// statement is not prepared either: it reads the same links, and the answer is the empty list.
kestrune::Result<std::unique_ptr<ProcessRows>> open_process_rows(db::Connection& c,
                                                                 int32_t import_process_id,
                                                                 Keep keep) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto rows = keep == Keep::connection ? std::make_unique<ProcessRows>(std::move(c))
                                       : std::make_unique<ProcessRows>(c);
  auto condition = linked_to(import_process_id);
  if (auto products = rows->connection->prepare(products_of_process_sql(condition))) {
    if (products->bind_all(condition.values)) rows->products.emplace(std::move(*products));
  }
  if (!rows->products) return rows;
  auto images = rows->connection->prepare(images_of_process_sql());
  if (!images) return std::move(images).take_error();
  if (auto st = images->bind(1, int64_t{import_process_id}); !st) return std::move(st).take_error();
  rows->images.emplace(std::move(*images));
  return rows;
}

// Calls `visit` with each product and its images, in answer order, as the rows are read. A
// product linked twice carries its images only the first time. `visit` returns false to stop.
template <class Visit>
std::optional<WalkFailure> walk_process_rows(ProcessRows& rows, Visit&& visit) {
  if (!rows.products) return WalkFailure{true, "the product statement could not be prepared"};
  models::RowReader<Product> products(*rows.products);
  models::RowReader<Image> images(*rows.images);
  std::optional<Image> next_image;  // the first image row not yet handed out
  bool images_done = false;
  auto advance_image = [&]() -> std::optional<WalkFailure> {
    auto image = images.next();
    if (!image) return WalkFailure{false, image.error()};
    next_image = std::move(*image);
    images_done = !next_image;
    return std::nullopt;
  };
  std::optional<int32_t> previous_id;
  for (;;) {
    auto product = products.next();
    if (!product) return WalkFailure{true, product.error()};
    if (!*product) return std::nullopt;
    ProductWithImages item{std::move(**product), {}};
    if (item.product.id != previous_id) {
      if (!next_image && !images_done) {
        if (auto failed = advance_image()) return failed;
      }
      // Images of products that are not in the answer come before: passed over.
      while (next_image && next_image->product_id >= item.product.id) {
        if (next_image->product_id == item.product.id)
          item.images.push_back(std::move(*next_image));
        if (auto failed = advance_image()) return failed;
      }
    }
    previous_id = item.product.id;
    if (!visit(std::move(item))) return WalkFailure{false, std::string(models::kReaderGone)};
  }
}

}  // namespace

std::string products_joined_with_links() {
  return " FROM (" + db::quote("products") + " INNER JOIN " +
         db::quote("product_import_processes") + " ON (" + db::qualified("products", "id") + " = " +
         db::qualified("product_import_processes", "product_id") + "))";
}

kestrune::Result<models::StreamedListOf<models::Product>> query_products(
    db::Connection& c, const models::QueryProductsArgs& args) {
  kestrune::print_line(args.search_term);
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  std::vector<db::Value> values;
  std::string sql = args.tag_ids.empty() ? search_from_products() : search_from_tag_links();
  sql += " WHERE `p`.`created_at` >= ?";
  values.emplace_back(args.from_created_at);
  if (!args.tag_ids.empty()) {
    sql += " AND (";
    for (size_t i = 0; i < args.tag_ids.size(); ++i) {
      kestrune::print_line(std::to_string(args.tag_ids[i]));
      sql += i ? " OR `t`.`tag_id` = ?" : "`t`.`tag_id` = ?";
      values.emplace_back(int64_t{args.tag_ids[i]});
    }
    sql += ")";
  }
  if (!args.search_term.empty()) {
    sql += " AND `f`.`title` MATCH ?";
    values.emplace_back(args.search_term);
  }
  if (args.to_created_at) {
    sql += " AND `p`.`created_at` <= ?";
    values.emplace_back(*args.to_created_at);
  }
  sql += " ORDER BY `p`.`created_at` DESC";
  return models::fetch_all_streamed<Product>(std::move(c), sql, values);
}

namespace {

const char* const kUploadedFlags[] = {"teepublic_uploaded", "merch_uploaded", "tiktokshop_uploaded",
                                      "redbubble_uploaded"};

// `total` and the four uploaded counts from the values read in the order of kUploadedFlags.
models::ProductsCount counts_of(const int64_t (&values)[5]) {
  models::ProductsCount counts;
  counts.total = values[0];
  counts.total_teepublic_uploaded = values[1];
  counts.total_merch_uploaded = values[2];
  counts.total_tiktok_uploaded = values[3];
  counts.total_redbubble_uploaded = values[4];
  return counts;
}

// The five counts in one pass over the products; a flag counts where it equals true as bound.
std::optional<models::ProductsCount> counts_in_one_pass(db::Connection& c) {
  std::string sql = "SELECT COUNT(*)";
  for (const char* flag : kUploadedFlags) {
    sql += ", COUNT(CASE WHEN " + db::qualified(Product::table, flag) + " = ?1 THEN " +
           db::qualified(Product::table, "id") + " END)";
  }
  sql += " FROM " + db::quote(Product::table);
  auto stmt = c.prepare(sql);
  if (!stmt || !stmt->bind(1, models::bind_value(true))) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  int64_t values[5];
  for (int i = 0; i < 5; ++i) values[i] = stmt->column_int64(i);
  return counts_of(values);
}

// Each count by a statement of its own, a failed one giving 0: when the single pass fails, a
// catalogue damaged in one place (a flag column lost, say) still answers the counts it can.
models::ProductsCount counts_one_by_one(db::Connection& c) {
  int64_t values[5] = {};
  if (auto total = db::count_all(c, Product::table)) values[0] = *total;
  for (int i = 0; i < 4; ++i) {
    auto flagged = db::count_where(
        c, Product::table, db::eq(Product::table, kUploadedFlags[i], models::bind_value(true)));
    if (flagged) values[i + 1] = *flagged;
  }
  return counts_of(values);
}

}  // namespace

models::ProductsCount get_all_products_count(db::Connection& c) {
  if (!c.open()) return {};
  if (auto counts = counts_in_one_pass(c)) return *counts;
  return counts_one_by_one(c);
}

kestrune::Result<std::optional<Product>> get_detail(db::Connection& c, int32_t product_id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<Product>().where(db::eq("products", "id", product_id)).first(c);
}

kestrune::Result<std::vector<ProductWithImages>> get_products_by_import_process(
    db::Connection& c, int32_t import_process_id) {
  auto rows = open_process_rows(c, import_process_id, Keep::nothing);
  if (!rows) return std::move(rows).take_error();
  std::vector<ProductWithImages> out;
  auto failure = walk_process_rows(**rows, [&](ProductWithImages&& item) {
    out.push_back(std::move(item));
    return true;
  });
  if (!failure) return out;
  if (failure->in_products) return std::vector<ProductWithImages>{};
  return kestrune::Error{failure->text};
}

kestrune::Result<models::StreamedListOf<ProductWithImages>> stream_products_by_import_process(
    db::Connection& c, int32_t import_process_id) {
  auto opened = open_process_rows(c, import_process_id, Keep::connection);
  if (!opened) return std::move(opened).take_error();
  std::shared_ptr<ProcessRows> rows = std::move(*opened);
  return models::StreamedListOf<ProductWithImages>(
      models::StreamedList([rows](models::JsonWriter& w) -> std::optional<models::ListFailure> {
        bool first = true;
        w.raw('[');
        auto failure = walk_process_rows(*rows, [&](ProductWithImages&& item) {
          if (!first) w.raw(',');
          first = false;
          models::write_json(w, item);
          return w.flush_full_block();
        });
        if (!failure) {
          w.raw(']');
          return std::nullopt;
        }
        // A list cut short ends its read at once, not when the list is dropped.
        if (rows->products) rows->products->reset();
        if (rows->images) rows->images->reset();
        if (failure->in_products) {
          return models::ListFailure{true, models::json::array(), failure->text};
        }
        return models::ListFailure{false, failure->text, failure->text};
      }));
}

kestrune::Result<int64_t> count_products_by_import_process(db::Connection& c,
                                                           int32_t import_process_id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto condition = linked_to(import_process_id);
  return db::read_kept_count(
      c, "SELECT COUNT(*)" + products_joined_with_links() + db::where_clause(condition),
      condition.values);
}

kestrune::Result<std::vector<Product>> get_products_by_import_process_not_upload_merch(
    db::Connection& c, int32_t import_process_id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto condition = db::eq("products", "merch_uploaded", models::bind_value(false)) &&
                   linked_to(import_process_id);
  return models::fetch_all<Product>(c, products_of_process_sql(condition), condition.values);
}

}  // namespace kestrune::services::query_products_service
