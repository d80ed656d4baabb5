#pragma once
// Import processes (folders): one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace commands::import_processes {

kestrune::Result<std::vector<std::pair<models::ImportProcess, int64_t>>> query_import_processes(
    db::Connection& c);
kestrune::Result<std::optional<models::ImportProcess>> get_import_process(
    db::Connection& c, int32_t import_process_id);
kestrune::Result<int64_t> count_products_by_import_progress_id(db::Connection& c,
                                                               int32_t import_process_id);
kestrune::Result<models::ImportProcess> delete_import_processes(db::Connection& c,
                                                                int32_t import_process_id);
kestrune::Result<models::ImportProcess> update_import_progress(db::Connection& c,
                                                               int32_t import_process_id,
                                                               std::string title);
kestrune::Status delete_product_import_process(db::Connection& c, int32_t import_process_id,
                                               int32_t product_id);

}  // namespace commands::import_processes
