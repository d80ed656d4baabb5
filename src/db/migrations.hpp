#pragma once
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace kestrune::db {

struct Migration {
  std::string name;  // "2024-07-23-150625_create_products"
  std::string up;    // one or more statements, run as one batch
  bool run_in_transaction = true;

  // The date stamp before the first underscore, hyphens removed: fourteen digits.
  std::string version() const;
};

// The migrations compiled into the program, in order.
const std::vector<Migration>& embedded_migrations();

// The runner's bookkeeping table: one row per applied migration version.
inline constexpr const char* kMigrationsTable = "__kestrune_migrations";

// Applies every migration whose version is not recorded yet, in version order, all in one write
// transaction with a savepoint each: a failure takes back only the failing migration and names
// it; the ones before it stay applied and recorded. Answers the versions applied. Before that it
// puts the file in write-ahead-log mode, where the file keeps it.
Result<std::vector<std::string>> run_pending_migrations(Connection& connection,
                                                        const std::vector<Migration>& migrations);

}  // namespace kestrune::db
