#pragma once
// The statement forms every service shares: quoted and table-qualified names, bound values,
// conditions in parentheses, and the fixed texts of the two statement-level failures.

#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace kestrune::db {

inline constexpr const char* kRecordNotFound = "Record not found";
inline constexpr const char* kNoChanges =
    "There are no changes to save. This query cannot be built";

// `name`, with any grave accent inside doubled.
std::string quote(std::string_view name);
// `table`.`column`
std::string qualified(std::string_view table, std::string_view column);

// A condition with its bound values, already wrapped in parentheses.
struct Condition {
  std::string sql;
  std::vector<Value> values;
};

Condition eq(std::string_view table, std::string_view column, Value value);
// An empty list is "(1=0)", which no row satisfies.
Condition in(std::string_view table, std::string_view column, const std::vector<Value>& values);
template <class T>
Condition in(std::string_view table, std::string_view column, const std::vector<T>& values) {
  return in(table, column, std::vector<Value>(values.begin(), values.end()));
}
Condition operator&&(Condition a, Condition b);

// " WHERE (" condition ")"
std::string where_clause(const Condition& condition);

// Runs a statement to its end and reads one 64-bit integer from its first row (0 when there is
// none).
Result<int64_t> read_int64(Connection& c, const std::string& sql, const std::vector<Value>& values);
// The same for a count that screens ask for over and over: its statement is kept with the
// connection (`Connection::prepare_kept`).
Result<int64_t> read_kept_count(Connection& c, const std::string& sql,
                                const std::vector<Value>& values);

// SELECT COUNT(*) FROM `table`
Result<int64_t> count_all(Connection& c, std::string_view table);
// SELECT COUNT(`table`.`id`) FROM `table` WHERE (...) LIMIT ?
Result<int64_t> count_where(Connection& c, std::string_view table, const Condition& condition);
// The same, with its statement kept with the connection.
Result<int64_t> kept_count_where(Connection& c, std::string_view table, const Condition& condition);

// DELETE FROM `table` WHERE (...); matching nothing is not an error.
Status delete_where(Connection& c, std::string_view table, const Condition& condition);

// UPDATE `table` SET `a` = ?, ... WHERE (...). With nothing to set it is never sent.
class Update {
 public:
  explicit Update(std::string_view table) : table_(table) {}
  Update& set(std::string_view column, Value value);
  Update& where(Condition condition);

  bool empty() const { return assignments_.empty(); }
  // The statement text, with " RETURNING " + `returning` when given.
  std::string sql(const std::string& returning = {}) const;
  std::vector<Value> values() const;
  const std::string& table() const { return table_; }

  // Runs it without reading rows; "There are no changes to save..." when nothing is set.
  Status run(Connection& c) const;

 private:
  std::string table_;
  std::vector<std::pair<std::string, Value>> assignments_;
  Condition condition_;
};

}  // namespace kestrune::db
