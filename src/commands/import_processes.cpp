#include "commands/import_processes.hpp"

#include "models/args/import_processes.hpp"
#include "services/delete_import_processes_service.hpp"
#include "services/query_import_processes_service.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::commands::import_processes {

kestrune::Result<std::optional<models::ImportProcess>> get_import_process(
    db::Connection& c, const models::ImportProcessIdArgs& args) {
  auto process = services::query_import_processes_service::get_detail(c, args.import_process_id);
  if (!process) return kestrune::fail("Error retrieving import process: " + process.error());
  return process;
}

kestrune::Result<int64_t> count_products_by_import_progress_id(
    db::Connection& c, const models::ImportProcessIdArgs& args) {
  namespace products = services::query_products_service;
  auto count = products::count_products_by_import_process(c, args.import_process_id);
  if (count) return count;
  // The count stands for the product list, so a failed count answers as the list does: an
  // unreadable product read is an empty list, only a failed image read is an error.
  auto listed = products::get_products_by_import_process(c, args.import_process_id);
  if (!listed) return kestrune::fail("Error retrieving product: " + listed.error());
  return static_cast<int64_t>(listed->size());
}

// The import process is only marked deleted; its row stays.
kestrune::Result<models::ImportProcess> delete_import_processes(
    db::Connection& c, const models::ImportProcessIdArgs& args) {
  return services::delete_import_processes_service::mark_deleted(c, args.import_process_id, true);
}

}  // namespace kestrune::commands::import_processes
