#pragma once
// Statements shared by the five listing-text services. Their tables all key rows by
// `product_id` without a uniqueness rule, so a product may have several rows in one table.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/query.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::services::metadata_rows {

inline db::Condition of_product(const char* table, int32_t product_id) {
  return db::eq(table, "product_id", int64_t{product_id});
}

// One row of the product: the newest (highest id) or the first in scan order (lowest id).
template <class R>
kestrune::Result<std::optional<R>> product_row(db::Connection& c, int32_t product_id, bool newest) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  models::Select<R> select;
  select.where(of_product(R::table, product_id));
  if (newest) select.order_by_desc("id");
  return select.first(c);
}

template <class R, class N>
kestrune::Result<R> create(db::Connection& c, const N& record, const std::string& failure_text) {
  if (auto opened = c.open(); !opened) return kestrune::fail(failure_text + opened.error());
  auto row = models::insert_returning<R>(c, record);
  if (!row) return kestrune::fail(failure_text + row.error());
  return row;
}

// Runs the update on every row of the product and answers the updated row with the lowest id.
// RETURNING gives rows in no promised order, so the lowest is picked here.
template <class R>
kestrune::Result<R> update_product_rows(db::Connection& c, int32_t product_id, db::Update update,
                                        const std::string& failure_text) {
  if (auto opened = c.open(); !opened) return kestrune::fail(failure_text + opened.error());
  if (update.empty()) return kestrune::fail(failure_text + db::kNoChanges);
  update.where(of_product(R::table, product_id));
  auto rows = models::fetch_all<R>(c, update.sql(models::select_list<R>()), update.values());
  if (!rows) return kestrune::fail(failure_text + rows.error());
  if (rows->empty()) return kestrune::fail(failure_text + db::kRecordNotFound);
  return *std::min_element(rows->begin(), rows->end(),
                           [](const R& a, const R& b) { return a.id < b.id; });
}

// Every row whose product is in the list, in ascending row id. The order is asked for: the
// lookup index by product would otherwise hand the rows over product by product.
template <class R>
kestrune::Result<std::vector<R>> rows_of_products(db::Connection& c,
                                                  const std::vector<int32_t>& product_ids) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<R>()
      .where(db::in(R::table, "product_id", product_ids))
      .order_by_asc("id")
      .all(c);
}

// How many distinct products of the list have at least one row in the table.
template <class R>
kestrune::Result<int64_t> count_products_with_rows(db::Connection& c,
                                                   const std::vector<int32_t>& product_ids) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto condition = db::in(R::table, "product_id", product_ids);
  auto values = condition.values;
  values.emplace_back(int64_t{1});
  return db::read_int64(c,
                        "SELECT COUNT(DISTINCT " + db::qualified(R::table, "product_id") +
                            ") FROM " + db::quote(R::table) + db::where_clause(condition) +
                            " LIMIT ?",
                        values);
}

// How many products of the list carry the given uploaded flag.
inline kestrune::Result<int64_t> count_uploaded(db::Connection& c,
                                                const std::vector<int32_t>& product_ids,
                                                const char* uploaded_column) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  const char* products = models::Product::table;
  return db::count_where(
      c, products,
      db::in(products, "id", product_ids) && db::eq(products, uploaded_column, int64_t{1}));
}

// `table`.`column` is the id of a product linked to the import process.
inline db::Condition product_of_process(const char* table, const char* column,
                                        int32_t import_process_id) {
  return {"(" + db::qualified(table, column) + " IN (SELECT " + db::qualified("products", "id") +
              query_products_service::products_joined_with_links() + " WHERE " +
              db::qualified("product_import_processes", "import_process_id") + " = ?))",
          {int64_t{import_process_id}}};
}

// How many distinct products of the import process have at least one row in the table.
template <class R>
query_products_service::ProcessCount count_process_products_with_rows(db::Connection& c,
                                                                      int32_t import_process_id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto condition = product_of_process(R::table, "product_id", import_process_id);
  return db::read_int64(c,
                        "SELECT COUNT(DISTINCT " + db::qualified(R::table, "product_id") +
                            ") FROM " + db::quote(R::table) + db::where_clause(condition),
                        condition.values);
}

// How many products of the import process carry the given uploaded flag; the statement is kept
// with the connection, since the home screen asks it for every folder card.
inline query_products_service::ProcessCount count_process_products_uploaded(
    db::Connection& c, int32_t import_process_id, const char* uploaded_column) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  const char* products = models::Product::table;
  return db::kept_count_where(c, products,
                              db::eq(products, uploaded_column, int64_t{1}) &&
                                  product_of_process(products, "id", import_process_id));
}

}  // namespace kestrune::services::metadata_rows
