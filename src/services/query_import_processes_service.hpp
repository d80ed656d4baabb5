#pragma once
// Reads of import processes (folders) and of the profile rows their uploads record.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::services::query_import_processes_service {

// Every import process, newest first, deleted ones included, each with its number of product
// links.
kestrune::Result<std::vector<std::pair<models::ImportProcess, int64_t>>> get_all(db::Connection& c);

// The import process with that id, or nothing when there is none.
kestrune::Result<std::optional<models::ImportProcess>> get_detail(db::Connection& c,
                                                                  int32_t import_process_id);

}  // namespace kestrune::services::query_import_processes_service
