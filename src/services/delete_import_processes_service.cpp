/*
 * Goes through import_process_service::update_columns, which opens the connection and prefixes any
 * failure with the text given here; passing false clears the mark again.
 */
#include "services/delete_import_processes_service.hpp"

#include "services/import_process_service.hpp"

namespace kestrune::services::delete_import_processes_service {

kestrune::Result<models::ImportProcess> mark_deleted(db::Connection& c, int32_t import_process_id,
                                                     bool deleted) {
  return import_process_service::update_columns(c, import_process_id,
                                                {{"deleted", int64_t{deleted ? 1 : 0}}},
                                                "Error deleting import process: ");
}

}  // namespace kestrune::services::delete_import_processes_service
