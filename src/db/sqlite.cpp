/*
 * Wraps SQLite connections, statements and transactions so that their handles are released on
 * scope exit and failures come back as results. A connection opens on first use and hands out
 * statements, which are bound, stepped and read column by column. The deleters decide what release
 * means: a kept statement is reset rather than finalized, and a connection with a URL is offered
 * for reuse rather than closed. Statements and transactions hold plain pointers to their
 * connection, so it must outlive them.
 */
#include "db/sqlite.hpp"

#include <sqlite3.h>

#include <memory>

#include "db/connection.hpp"

namespace kestrune::db {

void Statement::Finalize::operator()(sqlite3_stmt* s) const {
  if (kept) {
    // Ends its read at once, so that a kept statement never holds the connection's snapshot.
    sqlite3_reset(s);
    // A reset leaves bound values in place, so they are cleared separately; otherwise the next
    // user of the statement could run with old ones.
    sqlite3_clear_bindings(s);
  } else {
    sqlite3_finalize(s);
  }
}

void Connection::Close::operator()(sqlite3* d) const {
  // A connection built from a bare handle has no URL in its deleter and therefore takes this
  // branch.
  if (url.empty()) {
    close_handle(d);
  } else {
    keep_or_close(url, d);
  }
}

int Statement::column_count() const {
  return sqlite3_column_count(stmt_.get());
}

std::string Connection::last_error_text() const {
  return sqlite3_errmsg(db_.get());
}

int64_t Connection::changes() const {
  return db_ ? sqlite3_changes64(db_.get()) : 0;
}

Error Statement::last_error() const {
  return Error{sqlite3_errmsg(db_)};
}

Status Statement::bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(stmt_.get(), index);
  } else if (auto* i = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_.get(), index, *i);
  } else {
    const auto& text = std::get<std::string>(value);
    // SQLITE_TRANSIENT makes SQLite copy the text, so `value` may go away before the statement
    // runs.
    rc = sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) return last_error();
  return {};
}

Status Statement::bind_all(const std::vector<Value>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1. The first failure stops
    // the loop with the earlier values still bound.
    if (auto st = bind(static_cast<int>(i) + 1, values[i]); !st) return st;
  }
  return {};
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return last_error();
}

Status Statement::run() {
  for (;;) {
    auto more = step();
    if (!more) return std::move(more).take_error();
    if (!*more) return {};
  }
}

// Names are copied on the first lookup and reused for later rows and runs. When two columns share
// a name, the leftmost one is found.
int Statement::column_index(std::string_view name) const {
  if (columns_.empty()) {
    for (int i = 0; i < column_count(); ++i) {
      const char* n = sqlite3_column_name(stmt_.get(), i);
      if (n) columns_.emplace_back(n, i);
    }
  }
  // A short linear scan: records have a few dozen columns and this avoids any allocation.
  for (const auto& [column, index] : columns_) {
    if (column == name) return index;
  }
  return -1;
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

int64_t Statement::column_int64(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

// The view points into SQLite's own memory and holds only until the next step, reset or release of
// the statement, or a conversion of the same column. NULL and empty text both give an empty view;
// `is_null` tells them apart and should be asked first.
std::string_view Statement::column_text_view(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  if (!text) return {};
  // The length is asked for after the text, because fetching the text may convert the value and
  // change its byte count.
  return {text, static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column))};
}

std::string Statement::column_text(int column) const {
  return std::string(column_text_view(column));
}

void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

Result<Statement*> StatementCache::get(const std::string& sql) {
  for (auto& [text, stmt] : statements_) {
    if (text == sql) {
      // Asking for the same text again ends any run still in progress on that statement, so a
      // caller must be done with its rows first.
      stmt->reset();
      return stmt.get();
    }
  }
  auto prepared = connection_.prepare(sql);
  if (!prepared) return std::move(prepared).take_error();
  statements_.emplace_back(sql, std::make_unique<Statement>(std::move(*prepared)));
  // Each statement has its own allocation, so pointers given out earlier stay valid when the
  // vector grows.
  return statements_.back().second.get();
}

Result<Statement> Connection::prepare(std::string_view sql) {
  if (auto opened = open(); !opened) return std::move(opened).take_error();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return Error{last_error_text()};
  }
  return Statement(db_.get(), stmt);
}

Result<Statement> Connection::prepare_kept(std::string_view sql) {
  if (auto opened = open(); !opened) return std::move(opened).take_error();
  auto kept = kept_statement(db_.get(), sql);
  // An empty optional means no statement is kept for this text, while a null pointer inside it
  // means the kept one is busy.
  if (kept && *kept) return Statement(db_.get(), *kept, Statement::Kept{});
  // Only a connection that can be kept keeps statements, one per text; a second use of the text
  // while the first is running gets a statement of its own.
  if (kept || db_.get_deleter().url.empty()) return prepare(sql);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return Error{last_error_text()};
  }
  // From here the connection owns the statement; the `Kept` tag makes the returned wrapper only
  // reset it when dropped.
  keep_statement(db_.get(), sql, stmt);
  return Statement(db_.get(), stmt, Statement::Kept{});
}

Status Connection::exec(const std::string& sql) {
  if (auto opened = open(); !opened) return opened;
  char* message = nullptr;
  int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // The message is copied before it is freed, as SQLite allocated it. Statements of the batch that
  // ran before the failing one are not undone here.
  std::string text = message ? message : last_error_text();
  sqlite3_free(message);
  return Error{std::move(text)};
}

Status Connection::run(std::string_view sql, const std::vector<Value>& values) {
  auto stmt = prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind_all(values); !st) return st;
  return stmt->run();
}

Result<Transaction> Transaction::begin(Connection& connection) {
  if (auto st = connection.exec("BEGIN IMMEDIATE"); !st) return std::move(st).take_error();
  return Transaction(connection);
}

// Does nothing after a successful commit or a move, since both clear the pointer.
Transaction::~Transaction() {
  if (connection_) {
    kestrune::best_effort(connection_->exec("ROLLBACK"),
                          "a transaction that cannot roll back ends with its connection");
  }
}

Status Transaction::commit() {
  auto st = connection_->exec("COMMIT");
  // A failed commit keeps the pointer, so the destructor still rolls back; a busy database, for
  // instance, can leave the transaction open.
  if (st) connection_ = nullptr;
  return st;
}

}  // namespace kestrune::db
