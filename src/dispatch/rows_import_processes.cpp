// Import processes (the folders of the catalogue).
#include "commands/import_processes.hpp"
#include "dispatch/rows.hpp"
#include "models/args/import_processes.hpp"
#include "models/args/mockups.hpp"
#include "services/import_process_service.hpp"
#include "services/query_import_processes_service.hpp"

namespace kestrune::dispatch {

namespace import_processes = commands::import_processes;
namespace process = services::import_process_service;

std::vector<CommandRow> import_processes_commands() {
  return {
      sync<empty_on_failure<&services::query_import_processes_service::get_all>>(
          "query_import_processes"),
      sync<&import_processes::get_import_process>("get_import_process"),
      sync<&import_processes::count_products_by_import_progress_id>(
          "count_products_by_import_progress_id"),
      sync<always_null<&import_processes::delete_import_processes>>("delete_import_processes"),
      sync<null_or_failure<&process::update>>("update_import_progress"),
      sync<null_on_failure<&process::delete_product_import_progress>>(
          "delete_product_import_process"),
  };
}

}  // namespace kestrune::dispatch
