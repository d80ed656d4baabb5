#include "commands/import_processes.hpp"

#include "services/delete_import_processes_service.hpp"
#include "services/import_process_service.hpp"
#include "services/query_import_processes_service.hpp"
#include "services/query_products_service.hpp"

namespace commands::import_processes {

kestrune::Result<std::vector<std::pair<models::ImportProcess, int64_t>>> query_import_processes(
    db::Connection& c) {
  return services::query_import_processes_service::get_all(c);
}

kestrune::Result<std::optional<models::ImportProcess>> get_import_process(
    db::Connection& c, int32_t import_process_id) {
  auto process = services::query_import_processes_service::get_detail(c, import_process_id);
  if (!process) return kestrune::fail("Error retrieving import process: " + process.error());
  return process;
}

kestrune::Result<int64_t> count_products_by_import_progress_id(db::Connection& c,
                                                               int32_t import_process_id) {
  auto count =
      services::query_products_service::count_products_by_import_process(c, import_process_id);
  if (!count) return kestrune::fail("Error retrieving product: " + count.error());
  return count;
}

kestrune::Result<models::ImportProcess> delete_import_processes(db::Connection& c,
                                                                int32_t import_process_id) {
  return services::delete_import_processes_service::call(c, import_process_id, true);
}

kestrune::Result<models::ImportProcess> update_import_progress(db::Connection& c,
                                                               int32_t import_process_id,
                                                               std::string title) {
  return services::import_process_service::update(c, import_process_id, title);
}

kestrune::Status delete_product_import_process(db::Connection& c, int32_t import_process_id,
                                               int32_t product_id) {
  return services::import_process_service::delete_product_import_progress(c, import_process_id,
                                                                          product_id);
}

}  // namespace commands::import_processes
