#pragma once
#include <filesystem>
#include <string>

#include "core/paths.hpp"
#include "core/result.hpp"

namespace kestrune::app {

inline constexpr const char* kDefaultDatabaseFile = "kestrune-1.0.1.sqlite";

// Prepares the catalogue before any command is served: creates the application data directory,
// prints the default database path, points DATABASE_URL at it unless the environment already
// holds a valid, non-empty value, loads ".env" once, and applies every pending migration. The
// error is the whole stop text ("Failed to run migrations: ...", "Error connecting to <url>",
// the latter also for a value that opens no file, such as an in-memory database).
kestrune::Status setup_app();

// The same without the catalogue (which is neither opened nor migrated), for a runner whose
// command never reads it: everything else is as setup_app leaves it.
kestrune::Status setup_app_without_catalogue();

}  // namespace kestrune::app
