#include "app/exit_flags.hpp"

#include "services/import_process_service.hpp"
#include "services/query_import_processes_service.hpp"

namespace app {

void clear_uploading_flags(db::Connection& c) {
  // Each update's answer (record or error) is of no use here.
  auto processes = services::query_import_processes_service::get_all(c);
  if (!processes) return;
  for (const auto& [process, product_count] : *processes) {
    (void)product_count;
    if (process.uploading_merch)
      (void)services::import_process_service::update_uploading_merch(c, process.id, false);
    if (process.uploading_teepublic)
      (void)services::import_process_service::update_uploading_teepublic(c, process.id, false);
  }
}

}  // namespace app
