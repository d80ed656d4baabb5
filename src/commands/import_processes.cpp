#include "commands/import_processes.hpp"

#include "services/delete_import_processes_service.hpp"
#include "services/import_process_service.hpp"
#include "services/query_import_processes_service.hpp"
#include "services/query_products_service.hpp"

namespace commands::import_processes {

std::vector<std::pair<models::ImportProcess, int64_t>> query_import_processes() {
  return services::query_import_processes_service::get_all();
}

kestrune::Result<std::optional<models::ImportProcess>> get_import_process(
    int32_t import_process_id) {
  auto process = services::query_import_processes_service::get_detail(import_process_id);
  if (!process) return kestrune::fail("Error retrieving import process: " + process.error());
  return process;
}

kestrune::Result<int64_t> count_products_by_import_progress_id(int32_t import_process_id) {
  auto products =
      services::query_products_service::get_products_by_import_process(import_process_id);
  if (!products) return kestrune::fail("Error retrieving product: " + products.error());
  return static_cast<int64_t>(products->size());
}

// The three writes below answer null whatever happened: the folder screens read again.

void delete_import_processes(int32_t import_process_id) {
  (void)services::delete_import_processes_service::call(import_process_id, true);
}

void update_import_progress(int32_t import_process_id, std::string title) {
  (void)services::import_process_service::update(import_process_id, title);
}

void delete_product_import_process(int32_t import_process_id, int32_t product_id) {
  services::import_process_service::delete_product_import_progress(import_process_id, product_id);
}

}  // namespace commands::import_processes
