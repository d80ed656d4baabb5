/*
 * Passes four import commands on to the code that does the work. The two that take only a path go
 * to the folder helper and need no database; the two that store something go to the import
 * services on the caller's connection. Results and errors come back unchanged, so the text of a
 * failure is the one the helper or service gave.
 */
#include "commands/design_import.hpp"

#include "helpers/folder_helper.hpp"
#include "services/import_designs_service.hpp"
#include "services/import_products_service.hpp"

namespace commands::design_import {

kestrune::Result<std::vector<models::FolderFiles>> import_product_from_folder(
    std::string folder_path) {
  return helpers::folder_helper::import_product_from_folder(folder_path);
}

std::vector<models::DesignFiles> import_designs_from_file(std::string file_path) {
  return helpers::folder_helper::import_designs_from_file(file_path);
}

kestrune::Result<int32_t> import_designs(db::Connection& c, std::string import_name,
                                         std::string import_path,
                                         std::vector<models::DesignFiles> design_params,
                                         std::optional<int32_t> import_process_id) {
  // An empty import_process_id is passed on as empty, not replaced by a default here.
  return services::import_designs_service::call(c, import_name, import_path, design_params,
                                                import_process_id);
}

kestrune::Result<int32_t> import_products(db::Connection& c, std::string import_path,
                                          std::vector<models::FolderFiles> product_params) {
  return services::import_products_service::call(c, import_path, product_params);
}

}  // namespace commands::design_import
