#include "commands/design_import.hpp"

namespace commands {

kestrune::NotBuilt import_product_from_folder(std::string /*folder_path*/) {
  return {};
}
kestrune::NotBuilt import_designs_from_file(std::string /*file_path*/) {
  return {};
}
kestrune::NotBuilt import_designs(std::string /*import_name*/, std::string /*import_path*/,
                                  std::vector<DesignFiles> /*design_params*/,
                                  std::optional<int32_t> /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt import_products(std::string /*import_path*/,
                                   std::vector<models::FolderFiles> /*product_params*/) {
  return {};
}

}  // namespace commands
