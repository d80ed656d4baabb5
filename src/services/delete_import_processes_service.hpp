#pragma once
// The soft delete of an import process: the row stays, marked `deleted`.

#include <cstdint>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::services::delete_import_processes_service {

// Sets the process's `deleted` mark (the row stays) and answers the row as written.
kestrune::Result<models::ImportProcess> mark_deleted(db::Connection& c, int32_t import_process_id,
                                                     bool deleted);

}  // namespace kestrune::services::delete_import_processes_service
