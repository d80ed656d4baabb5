#pragma once
// The import process commands that add something to the service they call: a failure prefix,
// or the flag a delete sets.

#include <cstdint>
#include <optional>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct ImportProcessIdArgs;
}  // namespace kestrune::models

namespace kestrune::commands::import_processes {

kestrune::Result<std::optional<models::ImportProcess>> get_import_process(
    db::Connection& c, const models::ImportProcessIdArgs& args);
kestrune::Result<int64_t> count_products_by_import_progress_id(
    db::Connection& c, const models::ImportProcessIdArgs& args);
kestrune::Result<models::ImportProcess> delete_import_processes(
    db::Connection& c, const models::ImportProcessIdArgs& args);

}  // namespace kestrune::commands::import_processes
