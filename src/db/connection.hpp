#pragma once
#include "db/sqlite.hpp"

namespace kestrune::db {

// The catalogue named by DATABASE_URL as the process sees it now (after loading `.env` once).
// An empty or invalid value counts as unset.
Location configured_location();

// Opens the catalogue named by DATABASE_URL now; see `Connection::open` for what opening does.
Result<Connection> establish_connection();

// How long a statement waits for another connection's lock.
inline constexpr int kBusyTimeoutMs = 5000;

}  // namespace kestrune::db
