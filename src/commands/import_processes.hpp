#pragma once
// Import processes (folders): one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands {

kestrune::NotBuilt query_import_processes();
kestrune::NotBuilt get_import_process(int32_t import_process_id);
kestrune::NotBuilt count_products_by_import_progress_id(int32_t import_process_id);
kestrune::NotBuilt delete_import_processes(int32_t import_process_id);
kestrune::NotBuilt update_import_progress(int32_t import_process_id, std::string title);
kestrune::NotBuilt delete_product_import_process(int32_t import_process_id, int32_t product_id);

}  // namespace commands
