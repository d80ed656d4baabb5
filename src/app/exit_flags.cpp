#include "app/exit_flags.hpp"

#include "services/import_process_service.hpp"
#include "services/query_import_processes_service.hpp"

namespace kestrune::app {

void clear_uploading_flags(db::Connection& c) {
  // Each update's answer (record or error) is of no use here.
  auto processes = services::query_import_processes_service::get_all(c);
  if (!processes) return;
  for (const auto& [process, product_count] : *processes) {
    static_cast<void>(product_count);  // the count is not used at exit
    if (process.uploading_merch)
      kestrune::best_effort(
          services::import_process_service::update_uploading_merch(c, process.id, false),
          "a flag that cannot be written stays set");
    if (process.uploading_teepublic)
      kestrune::best_effort(
          services::import_process_service::update_uploading_teepublic(c, process.id, false),
          "a flag that cannot be written stays set");
  }
}

}  // namespace kestrune::app
