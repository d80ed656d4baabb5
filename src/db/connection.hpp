#pragma once
#include "db/sqlite.hpp"

namespace db {

// Opens the catalogue named by DATABASE_URL ("sqlite://" is read as "file:"), creating the file
// when missing, with foreign keys on and a 5 s busy time-out so that concurrent writers wait
// for each other instead of losing a write. An empty DATABASE_URL counts as unset, and a value
// that opens no file (an in-memory database) is refused with "Error connecting to <value>".
// The connection has no mutex of its own: never use it from two threads at once.
Result<Connection> establish_connection();

// How long a statement waits for another connection's lock.
inline constexpr int kBusyTimeoutMs = 5000;

}  // namespace db
