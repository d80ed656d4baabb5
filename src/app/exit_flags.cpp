#include "app/exit_flags.hpp"

#include "services/import_process_service.hpp"
#include "services/query_import_processes_service.hpp"

namespace app {

void clear_uploading_flags() {
  // Each update opens its own connection; its answer (record or error) is of no use here.
  auto processes = services::query_import_processes_service::get_all();
  if (!processes) return;
  for (const auto& [process, product_count] : *processes) {
    (void)product_count;
    if (process.uploading_merch)
      (void)services::import_process_service::update_uploading_merch(process.id, false);
    if (process.uploading_teepublic)
      (void)services::import_process_service::update_uploading_teepublic(process.id, false);
  }
}

}  // namespace app
