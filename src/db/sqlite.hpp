#pragma once
// A thin RAII layer over the SQLite C interface. Every value reaches SQL as a bound parameter.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/result.hpp"

// The SQLite handles, declared here so that the records and clients that include this header do
// not read the whole SQLite interface.
struct sqlite3;
struct sqlite3_stmt;

namespace kestrune::db {

using kestrune::Error;
using kestrune::Result;
using kestrune::Status;

// One bound value: NULL, an integer or a text. Flags bind as 1/0 and times as their stored text.
using Value = std::variant<std::monostate, int64_t, std::string>;

class Statement {
 public:
  Statement(sqlite3* owner, sqlite3_stmt* handle) : db_(owner), stmt_(handle, Finalize{false}) {}
  // A statement kept with its connection (see `Connection::prepare_kept`): dropping it resets it
  // for the next use instead of finalizing it.
  struct Kept {};
  Statement(sqlite3* owner, sqlite3_stmt* handle, Kept)
      : db_(owner), stmt_(handle, Finalize{true}) {}

  Status bind(int index, const Value& value);
  Status bind_all(const std::vector<Value>& values);

  // Advances to the next row: true while a row is there, false when done.
  Result<bool> step();
  // Runs a statement that returns no rows (or whose rows are not wanted).
  Status run();

  int column_count() const;
  // Column position by the name the statement gives it, or -1.
  int column_index(std::string_view name) const;
  bool is_null(int column) const;
  int64_t column_int64(int column) const;
  std::string column_text(int column) const;
  std::string_view column_text_view(int column) const;

  sqlite3_stmt* handle() const { return stmt_.get(); }
  // Makes the statement ready to run again with new values.
  void reset();

 private:
  struct Finalize {
    bool kept = false;
    void operator()(sqlite3_stmt* s) const;
  };
  Error last_error() const;

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
  mutable std::vector<std::pair<std::string, int>> columns_;
};

// Where a command's catalogue is: the DATABASE_URL it was given, or nothing when none was.
struct Location {
  std::optional<std::string> url;
};

class Connection {
 public:
  // Takes an open handle (or one whose opening failed: it is closed all the same).
  explicit Connection(sqlite3* handle) : db_(handle) {}
  // A connection to the catalogue at `where`, opened on first use: a command that never reads
  // the catalogue never opens it.
  explicit Connection(Location where) : where_(std::move(where)) {}

  // Opens the connection unless it is open already. A failure leaves it closed, so that a later
  // call tries again, as a new connection would.
  Status open();

  // Each of these opens the connection first.
  Result<Statement> prepare(std::string_view sql);
  // The same, for a statement that this connection keeps and hands out again to every later
  // command of the thread that asks for the same text (see connection.hpp), so that it is
  // prepared once per connection. One that is in use already is prepared afresh.
  Result<Statement> prepare_kept(std::string_view sql);
  // Runs a batch of statements (no values bound), as a migration's text.
  Status exec(const std::string& sql);
  // Prepares, binds and runs one statement that returns no rows.
  Status run(std::string_view sql, const std::vector<Value>& values = {});

  std::string last_error_text() const;
  // The rows the last finished INSERT, UPDATE or DELETE on this connection changed.
  int64_t changes() const;
  sqlite3* handle() const { return db_.get(); }

 private:
  // Hands an open catalogue back to the thread's kept connections (see connection.hpp) when it
  // came from the catalogue named by `url`; closes it otherwise.
  struct Close {
    std::string url;
    void operator()(sqlite3* d) const;
  };
  std::unique_ptr<sqlite3, Close> db_;
  Location where_;
};

// Prepared statements kept for reuse by their text, for loops that run the same few statements
// many times on one connection. The cache must not outlive its connection.
class StatementCache {
 public:
  explicit StatementCache(Connection& connection) : connection_(connection) {}
  // The statement for `sql`, reset and with no values bound.
  Result<Statement*> get(const std::string& sql);

 private:
  Connection& connection_;
  std::vector<std::pair<std::string, std::unique_ptr<Statement>>> statements_;
};

// A transaction that rolls back unless committed. Begins with BEGIN IMMEDIATE so that a writer
// waits for the lock up front rather than failing half-way.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection);
  Transaction(Transaction&& other) noexcept : connection_(other.connection_) {
    other.connection_ = nullptr;
  }
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Status commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace kestrune::db
