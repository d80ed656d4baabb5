#include "commands/import_processes.hpp"

namespace commands {

kestrune::NotBuilt query_import_processes() {
  return {};
}
kestrune::NotBuilt get_import_process(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt count_products_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt delete_import_processes(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt update_import_progress(int32_t /*import_process_id*/, std::string /*title*/) {
  return {};
}
kestrune::NotBuilt delete_product_import_process(int32_t /*import_process_id*/,
                                                 int32_t /*product_id*/) {
  return {};
}

}  // namespace commands
