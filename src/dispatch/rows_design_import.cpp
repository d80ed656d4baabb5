// Importing designs and products, and the commands that only decode their argument.
#include "dispatch/rows.hpp"
#include "import_reading/folder_helper.hpp"
#include "models/args/design_import.hpp"
#include "models/args/products.hpp"
#include "services/import_designs_service.hpp"
#include "services/import_products_service.hpp"

namespace kestrune::dispatch {

namespace folder_helper = import_reading::folder_helper;

std::vector<CommandRow> design_import_commands() {
  return {
      sync<&folder_helper::import_product_from_folder>("import_product_from_folder"),
      sync<&folder_helper::import_designs_from_file>("import_designs_from_file"),
      sync<zero_on_failure<&services::import_designs_service::import_designs>>("import_designs"),
      sync<zero_on_failure<&services::import_products_service::import_products>>("import_products"),
      stub<models::FolderPathArgs>("import_product_from_gpmcrawler_output"),
      stub<models::DesignIdArgs>("query_designs"),
      stub<models::DesignIdArgs>("get_design"),
      stub<models::ProductIdsArgs>("create_mockups"),
  };
}

}  // namespace kestrune::dispatch
