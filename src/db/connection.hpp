#pragma once
#include <optional>
#include <string_view>

#include "db/sqlite.hpp"

namespace kestrune::db {

// The catalogue named by DATABASE_URL as the process sees it now (after loading `.env` once).
// An empty or invalid value counts as unset.
Location configured_location();

// Opens the catalogue named by DATABASE_URL now; see `Connection::open` for what opening does.
Result<Connection> establish_connection();

// How long a statement waits for another connection's lock.
inline constexpr int kBusyTimeoutMs = 5000;

// Kept connections. Opening the catalogue and reading its schema cost more than a short
// command's own statements, so a connection that a command is done with is kept for the next
// command of the same thread on the same catalogue: one idle connection per thread. A kept
// connection is handed out only with no transaction open and no statement left, and only
// while its file is still the one at the catalogue's path (a file deleted or replaced since
// is opened afresh). In write-ahead-log mode every new read sees every committed write, so a
// kept connection reads what a new one would.

// Takes the thread's idle connection to the catalogue `url`, or nullptr when there is none.
sqlite3* take_kept_connection(const std::string& url);
// Keeps `handle`, open on the catalogue `url`, as the thread's idle connection when it is fit
// to be handed out again; closes it otherwise.
void keep_or_close(const std::string& url, sqlite3* handle);
// Closes `handle` for good, finalizing the statements kept with it first.
void close_handle(sqlite3* handle);

// Statements kept with a connection: prepared the first time a command of the thread asks for
// one by its text, then reset and used again by the next command on the same connection, for
// the short statements that screens send by the hundred. Finalized when the connection closes.

// The statement kept with `handle` for `sql`: nothing when none is kept, null while it is in use.
std::optional<sqlite3_stmt*> kept_statement(sqlite3* handle, std::string_view sql);
// Keeps `stmt`, prepared on `handle` from `sql`, with the connection.
void keep_statement(sqlite3* handle, std::string_view sql, sqlite3_stmt* stmt);

// Closes every idle kept connection and keeps none from now on. The exit step calls it, so that
// the last connection to close folds the write-ahead log back into the catalogue file.
void close_kept_connections();

}  // namespace kestrune::db
