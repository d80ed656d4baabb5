#pragma once
// Statements built from a record's field table: select lists, reads by column name, inserts
// that leave absent optionals to the column default, and RETURNING read-backs.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "models/field.hpp"
#include "models/json_writer.hpp"
#include "models/list_room.hpp"

namespace kestrune::models {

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

// Steps through a statement's rows, finding the record's columns by name on the first row and
// reading every row by position.
template <class R>
class RowReader {
 public:
  explicit RowReader(db::Statement& statement) : statement_(statement) {}

  // Advances to the next row: true while there is one.
  Result<bool> step() {
    auto more = statement_.step();
    if (!more || !*more || columns_) return more;
    auto found = column_indexes<R>(statement_);
    if (!found) return std::move(found).take_error();
    columns_ = *found;
    return true;
  }
  // The next row as a record; nullopt after the last.
  Result<std::optional<R>> next() {
    auto more = step();
    if (!more) return std::move(more).take_error();
    if (!*more) return std::optional<R>{};
    auto row = read_row<R>(statement_, *columns_);
    if (!row) return std::move(row).take_error();
    return std::optional<R>(std::move(*row));
  }
  // The columns of the row `step` reached.
  const ColumnIndexes<R>& columns() const { return *columns_; }

 private:
  db::Statement& statement_;
  std::optional<ColumnIndexes<R>> columns_;
};

// Reads every row of a prepared, bound statement into records; the first bad row fails all.
template <class R>
Result<std::vector<R>> read_rows(db::Statement& stmt) {
  std::vector<R> out;
  RowReader<R> rows(stmt);
  for (;;) {
    auto row = rows.next();
    if (!row) return std::move(row).take_error();
    if (!*row) return out;
    make_room_for_one_more(out);
    out.push_back(std::move(**row));
  }
}

// The JSON text of one column as the field of type T: the same text as reading the field and
// writing it, without making the value first.
inline Status write_column(JsonWriter& w, const db::Statement& s, int column, const char*,
                           int32_t*) {
  auto v = Codec<int32_t>::read(s, column);
  if (!v) return std::move(v).take_error();
  w.number(*v);
  return {};
}
inline Status write_column(JsonWriter& w, const db::Statement& s, int column, const char*,
                           int64_t*) {
  w.number(s.column_int64(column));
  return {};
}
inline Status write_column(JsonWriter& w, const db::Statement& s, int column, const char*, bool*) {
  w.boolean(s.column_int64(column) != 0);
  return {};
}
inline Status write_column(JsonWriter& w, const db::Statement& s, int column, const char*,
                           std::string*) {
  w.string(s.column_text_view(column));
  return {};
}
inline Status write_column(JsonWriter& w, const db::Statement& s, int column, const char*,
                           db::DateTime*) {
  auto text = s.column_text_view(column);
  auto parsed = db::DateTime::parse(text);
  if (!parsed) return Error{"Invalid date and time: " + std::string(text)};
  w.date_time(*parsed);
  return {};
}

// One row as the record's JSON object, straight from its columns (as `write_json` of the record
// read from it).
template <class R>
Status write_row(JsonWriter& w, const db::Statement& s, const ColumnIndexes<R>& columns) {
  Status status;
  size_t i = 0;
  w.raw('{');
  for_each_field<R>([&](const auto& fld) {
    int column = columns[i++];
    if (!status) return;
    using T = typename std::decay_t<decltype(fld)>::type;
    if (i > 1) w.raw(',');
    w.key(fld.name);
    if (s.is_null(column)) {
      if constexpr (is_optional_v<T>) {
        w.null();
      } else {
        status = Error{std::string("Unexpected null for non-null column `") + fld.name + "`"};
      }
      return;
    }
    if constexpr (is_optional_v<T>) {
      status = write_column(w, s, column, fld.name, static_cast<typename T::value_type*>(nullptr));
    } else {
      status = write_column(w, s, column, fld.name, static_cast<T*>(nullptr));
    }
  });
  w.raw('}');
  return status;
}

// A statement whose rows are written as they are read, with the connection it runs on.
struct OpenStatement {
  db::Connection connection;
  std::optional<db::Statement> statement;
};

// The list of records a prepared, bound statement gives, written row by row as each is read; the
// first bad row fails it with its error text (rejected).
template <class R>
StreamedListOf<R> stream_rows(db::Connection connection, db::Statement statement) {
  auto open = std::make_shared<OpenStatement>(OpenStatement{std::move(connection), {}});
  open->statement.emplace(std::move(statement));
  return StreamedListOf<R>(StreamedList([open](JsonWriter& w) -> std::optional<ListFailure> {
    // A list cut short ends its read at once, not when the list is dropped.
    auto failed = [&open](const std::string& text) {
      open->statement->reset();
      return ListFailure{false, text, text};
    };
    RowReader<R> rows(*open->statement);
    w.raw('[');
    for (bool first = true;; first = false) {
      auto more = rows.step();
      if (!more) return failed(more.error());
      if (!*more) break;
      if (!first) w.raw(',');
      if (auto st = write_row<R>(w, *open->statement, rows.columns()); !st)
        return failed(st.error());
      if (!w.flush_full_block()) return failed(std::string(kReaderGone));
    }
    w.raw(']');
    return std::nullopt;
  }));
}

template <class R>
Result<StreamedListOf<R>> fetch_all_streamed(db::Connection connection, const std::string& sql,
                                             const std::vector<db::Value>& values) {
  auto stmt = connection.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind_all(values); !st) return std::move(st).take_error();
  return stream_rows<R>(std::move(connection), std::move(*stmt));
}

// The first row, after which the statement is stepped to its end. A write with RETURNING hands
// out its rows before it commits, and only the last step reports whether the commit held: a
// statement dropped after its first row would commit (or roll back) unseen.
template <class R>
Result<std::optional<R>> read_first(db::Statement& stmt) {
  auto more = stmt.step();
  if (!more) return std::move(more).take_error();
  if (!*more) return std::optional<R>{};
  auto row = read_row<R>(stmt);
  if (!row) return std::move(row).take_error();
  if (auto done = stmt.run(); !done) return std::move(done).take_error();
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

}  // namespace kestrune::models
