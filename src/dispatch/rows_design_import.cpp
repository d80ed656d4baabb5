// Importing designs and products, and the commands that only decode their argument.
#include "commands/design_import.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace design_import = commands::design_import;

std::vector<CommandRow> design_import_commands() {
  return {
      sync<&design_import::import_product_from_folder>("import_product_from_folder", "folder_path"),
      sync<&design_import::import_designs_from_file>("import_designs_from_file", "file_path"),
      sync<zero_on_failure<&design_import::import_designs>>(
          "import_designs", "import_name", "import_path", "design_params", "import_process_id"),
      sync<zero_on_failure<&design_import::import_products>>("import_products", "import_path",
                                                             "product_params"),
      stub<std::string>("import_product_from_gpmcrawler_output", "folder_path"),
      stub<int32_t>("query_designs", "design_id"),
      stub<int32_t>("get_design", "design_id"),
      stub<std::vector<int32_t>>("create_mockups", "product_ids"),
  };
}

}  // namespace dispatch
