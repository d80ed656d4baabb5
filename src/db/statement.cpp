/*
 * Builds SQL text for SQLite and the values that go with it, then runs it through a `Connection`.
 * Names are spliced into the text by `quote`, while values travel beside it and are bound to `?`
 * marks by position, so every function here must keep the order of its marks and the order of its
 * values the same. A `Condition` carries both halves, `&&` joins two of them, and the counting,
 * deleting and updating forms wrap the result with `where_clause`.
 */
#include "db/statement.hpp"

namespace kestrune::db {

// A grave accent in the name is written twice so that it cannot end the quoted name early: a`b
// becomes `a``b`.
std::string quote(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}

std::string qualified(std::string_view table, std::string_view column) {
  return quote(table) + "." + quote(column);
}

Condition eq(std::string_view table, std::string_view column, Value value) {
  return {"(" + qualified(table, column) + " = ?)", {std::move(value)}};
}

Condition in(std::string_view table, std::string_view column, const std::vector<Value>& values) {
  if (values.empty()) return {"(1=0)", {}};
  std::string sql = "(" + qualified(table, column) + " IN (";
  // One mark per value, with the comma before every mark but the first: three values give "?, ?,
  // ?".
  for (size_t i = 0; i < values.size(); ++i) sql += i ? ", ?" : "?";
  sql += "))";
  return {std::move(sql), values};
}

Condition operator&&(Condition a, Condition b) {
  a.sql += " AND " + b.sql;
  // The values of `b` go after those of `a`, just as its text does; swapping either order would
  // bind values to the wrong marks.
  for (auto& v : b.values) a.values.push_back(std::move(v));
  return a;
}

std::string where_clause(const Condition& condition) {
  return " WHERE (" + condition.sql + ")";
}

Result<int64_t> read_int64(Connection& c, const std::string& sql,
                           const std::vector<Value>& values) {
  auto stmt = c.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind_all(values); !st) return std::move(st).take_error();
  // A step has three results: an error, no row, or a row waiting to be read.
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  if (!*row) return int64_t{0};
  // Read before `run` below moves the statement past this row.
  const int64_t value = stmt->column_int64(0);
  // An insert with RETURNING commits at its last step, whose failure means nothing was stored.
  if (auto done = stmt->run(); !done) return std::move(done).take_error();
  return value;
}

// Stops after the first row, where `read_int64` runs on to the end, so it suits a count, whose
// single row is all there is to read.
Result<int64_t> read_kept_count(Connection& c, const std::string& sql,
                                const std::vector<Value>& values) {
  auto stmt = c.prepare_kept(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind_all(values); !st) return std::move(st).take_error();
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  return *row ? stmt->column_int64(0) : int64_t{0};
}

Result<int64_t> count_all(Connection& c, std::string_view table) {
  return read_int64(c, "SELECT COUNT(*) FROM " + quote(table), {});
}

Result<int64_t> count_where(Connection& c, std::string_view table, const Condition& condition) {
  auto values = condition.values;
  // LIMIT is the last mark in the text, so its value, 1, has to be the last one bound.
  values.emplace_back(int64_t{1});
  return read_int64(c,
                    "SELECT COUNT(" + qualified(table, "id") + ") FROM " + quote(table) +
                        where_clause(condition) + " LIMIT ?",
                    values);
}

Result<int64_t> kept_count_where(Connection& c, std::string_view table,
                                 const Condition& condition) {
  auto values = condition.values;
  values.emplace_back(int64_t{1});
  return read_kept_count(c,
                         "SELECT COUNT(" + qualified(table, "id") + ") FROM " + quote(table) +
                             where_clause(condition) + " LIMIT ?",
                         values);
}

// The WHERE is written even for an empty condition, which then gives "WHERE ()", a syntax error,
// and not a statement that deletes every row.
Status delete_where(Connection& c, std::string_view table, const Condition& condition) {
  return c.run("DELETE FROM " + quote(table) + where_clause(condition), condition.values);
}

Update& Update::set(std::string_view column, Value value) {
  assignments_.emplace_back(std::string(column), std::move(value));
  return *this;
}

// Replaces the condition set before; to require both, join them with `&&` first.
Update& Update::where(Condition condition) {
  condition_ = std::move(condition);
  return *this;
}

// SET takes bare column names, so these are quoted but not table-qualified. `returning` is added
// as it stands, without quoting.
std::string Update::sql(const std::string& returning) const {
  std::string sql = "UPDATE " + quote(table_) + " SET ";
  for (size_t i = 0; i < assignments_.size(); ++i) {
    if (i) sql += ", ";
    sql += quote(assignments_[i].first) + " = ?";
  }
  // Without a condition there is no WHERE, and the update reaches every row of the table.
  if (!condition_.sql.empty()) sql += where_clause(condition_);
  if (!returning.empty()) sql += " RETURNING " + returning;
  return sql;
}

std::vector<Value> Update::values() const {
  std::vector<Value> values;
  values.reserve(assignments_.size() + condition_.values.size());
  // Assignments first, then the condition, matching the marks in `sql`: two assignments and one
  // condition value bind as 1, 2 and 3.
  for (const auto& [column, value] : assignments_) values.push_back(value);
  for (const auto& v : condition_.values) values.push_back(v);
  return values;
}

Status Update::run(Connection& c) const {
  // With no assignments the text would have nothing after SET, so the fixed error is returned
  // before the database is touched.
  if (empty()) return Error{kNoChanges};
  return c.run(sql(), values());
}

}  // namespace kestrune::db
