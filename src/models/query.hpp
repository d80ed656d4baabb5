#pragma once
// Statements built from a record's field table: select lists, reads by column name, inserts
// that leave absent optionals to the column default, and RETURNING read-backs.

#include <optional>
#include <string>
#include <vector>

#include "core/huge_pages.hpp"
#include "db/statement.hpp"
#include "models/field.hpp"
#include "models/json_writer.hpp"

namespace models {

using kestrune::Error;
using kestrune::Result;
using kestrune::Status;

// Every column of the record, qualified by its table, in declared order.
template <class R>
std::string select_list() {
  std::string out;
  for_each_field<R>([&](const auto& f) {
    if (!out.empty()) out += ", ";
    out += db::qualified(R::table, f.name);
  });
  return out;
}

// Reads every row of a prepared, bound statement into records; the first bad row fails all.
template <class R>
Result<std::vector<R>> read_rows(db::Statement& stmt) {
  std::vector<R> out;
  for (;;) {
    auto more = stmt.step();
    if (!more) return std::move(more).take_error();
    if (!*more) return out;
    auto row = read_row<R>(stmt);
    if (!row) return std::move(row).take_error();
    if (out.size() == out.capacity()) {
      out.reserve(std::max<size_t>(16, 2 * out.capacity()));
      kestrune::advise_huge_pages(out.data(), out.capacity() * sizeof(R));
    }
    out.push_back(std::move(*row));
  }
}

// Writes every row of a prepared, bound statement as a JSON array of records, each row as soon as
// it is read: a large result never exists as records and text at once.
template <class R>
Result<WrittenList> write_rows(db::Statement& stmt) {
  // Room for a year of a large catalogue up front: room not written to costs address space only,
  // while growing by copies would fault in, zero and copy the text again at every doubling.
  constexpr size_t kRoom = size_t{64} << 20;
  JsonWriter w;
  w.reserve(kRoom);
  w.raw('[');
  for (bool first = true;; first = false) {
    auto more = stmt.step();
    if (!more) return std::move(more).take_error();
    if (!*more) break;
    auto row = read_row<R>(stmt);
    if (!row) return std::move(row).take_error();
    if (!first) w.raw(',');
    write_json(w, *row);
  }
  w.raw(']');
  return WrittenList{w.take()};
}

template <class R>
Result<WrittenList> fetch_all_written(db::Connection& c, const std::string& sql,
                                      const std::vector<db::Value>& values) {
  auto stmt = c.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind_all(values); !st) return std::move(st).take_error();
  return write_rows<R>(*stmt);
}

template <class R>
Result<std::optional<R>> read_first(db::Statement& stmt) {
  auto more = stmt.step();
  if (!more) return std::move(more).take_error();
  if (!*more) return std::optional<R>{};
  auto row = read_row<R>(stmt);
  if (!row) return std::move(row).take_error();
  return std::optional<R>(std::move(*row));
}

template <class R>
Result<std::vector<R>> fetch_all(db::Connection& c, const std::string& sql,
                                 const std::vector<db::Value>& values) {
  auto stmt = c.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind_all(values); !st) return std::move(st).take_error();
  return read_rows<R>(*stmt);
}

template <class R>
Result<std::optional<R>> fetch_optional(db::Connection& c, const std::string& sql,
                                        const std::vector<db::Value>& values) {
  auto stmt = c.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind_all(values); !st) return std::move(st).take_error();
  return read_first<R>(*stmt);
}

// A statement whose first row is required: none is "Record not found".
template <class R>
Result<R> fetch_required(db::Connection& c, const std::string& sql,
                         const std::vector<db::Value>& values) {
  auto row = fetch_optional<R>(c, sql, values);
  if (!row) return std::move(row).take_error();
  if (!*row) return Error{db::kRecordNotFound};
  return std::move(**row);
}

// SELECT <record columns> FROM `table` [WHERE ...] [ORDER BY ... DESC|ASC]; `first` adds LIMIT ?.
template <class R>
class Select {
 public:
  Select() : sql_("SELECT " + select_list<R>() + " FROM " + db::quote(R::table)) {}
  Select& where(const db::Condition& condition) {
    sql_ += db::where_clause(condition);
    values_.insert(values_.end(), condition.values.begin(), condition.values.end());
    return *this;
  }
  Select& order_by_desc(const char* column) {
    sql_ += " ORDER BY " + db::qualified(R::table, column) + " DESC";
    return *this;
  }
  // For reads whose order was once the table's scan order and an index could change.
  Select& order_by_asc(const char* column) {
    sql_ += " ORDER BY " + db::qualified(R::table, column) + " ASC";
    return *this;
  }
  Result<std::vector<R>> all(db::Connection& c) const { return fetch_all<R>(c, sql_, values_); }
  Result<std::optional<R>> first(db::Connection& c) const {
    auto values = values_;
    values.emplace_back(int64_t{1});
    return fetch_optional<R>(c, sql_ + " LIMIT ?", values);
  }

 private:
  std::string sql_;
  std::vector<db::Value> values_;
};

// INSERT INTO `table` (`a`, ...) VALUES (?, ...), leaving out absent optional fields; the
// form with no column left is DEFAULT VALUES.
template <class N>
std::pair<std::string, std::vector<db::Value>> insert_statement(const N& record) {
  std::string columns;
  std::string marks;
  std::vector<db::Value> values;
  for_each_field<N>([&](const auto& f) {
    using T = typename std::decay_t<decltype(f)>::type;
    const auto& v = record.*(f.member);
    if constexpr (is_optional_v<T>) {
      if (!v) return;
    }
    if (!columns.empty()) {
      columns += ", ";
      marks += ", ";
    }
    columns += db::quote(f.name);
    marks += "?";
    values.push_back(bind_value(v));
  });
  std::string sql = "INSERT INTO " + db::quote(N::table);
  sql += columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + marks + ")";
  return {std::move(sql), std::move(values)};
}

template <class N>
Status insert(db::Connection& c, const N& record) {
  auto [sql, values] = insert_statement(record);
  return c.run(sql, values);
}

// The insert with RETURNING of the row record's columns, read back into that record.
template <class Row, class N>
Result<Row> insert_returning(db::Connection& c, const N& record) {
  auto [sql, values] = insert_statement(record);
  return fetch_required<Row>(c, sql + " RETURNING " + select_list<Row>(), values);
}

// The same inserts through a statement cache, for loops that insert many rows of one kind.
template <class N>
Status insert(db::StatementCache& cache, const N& record) {
  auto [sql, values] = insert_statement(record);
  auto stmt = cache.get(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = (*stmt)->bind_all(values); !st) return st;
  return (*stmt)->run();
}

template <class Row, class N>
Result<Row> insert_returning(db::StatementCache& cache, const N& record) {
  auto [sql, values] = insert_statement(record);
  auto stmt = cache.get(sql + " RETURNING " + select_list<Row>());
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = (*stmt)->bind_all(values); !st) return std::move(st).take_error();
  auto row = read_first<Row>(**stmt);
  // Step to the end so the insert is complete before the statement is reused.
  if (row && *row) (void)(*stmt)->run();
  if (!row) return std::move(row).take_error();
  if (!*row) return Error{db::kRecordNotFound};
  return std::move(**row);
}

// The update with RETURNING of the record's columns: no matching row is "Record not found".
template <class R>
Result<R> update_returning(db::Connection& c, const db::Update& update) {
  if (update.empty()) return Error{db::kNoChanges};
  return fetch_required<R>(c, update.sql(select_list<R>()), update.values());
}

}  // namespace models
