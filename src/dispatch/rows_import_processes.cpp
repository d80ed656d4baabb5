// Import processes (the folders of the catalogue).
#include "commands/import_processes.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace import_processes = commands::import_processes;

std::vector<CommandRow> import_processes_commands() {
  return {
      sync<empty_on_failure<&import_processes::query_import_processes>>("query_import_processes"),
      sync<&import_processes::get_import_process>("get_import_process", "import_process_id"),
      sync<&import_processes::count_products_by_import_progress_id>(
          "count_products_by_import_progress_id", "import_process_id"),
      sync<always_null<&import_processes::delete_import_processes>>("delete_import_processes",
                                                                    "import_process_id"),
      sync<always_null<&import_processes::update_import_progress>>("update_import_progress",
                                                                   "import_process_id", "title"),
      sync<null_on_failure<&import_processes::delete_product_import_process>>(
          "delete_product_import_process", "import_process_id", "product_id"),
  };
}

}  // namespace dispatch
