// Mockup templates and mockup runs.
#include "dispatch/rows.hpp"
#include "models/args/import_processes.hpp"
#include "models/args/mockups.hpp"
#include "models/args/products.hpp"
#include "publishing/mockup_runs.hpp"
#include "publishing/mockups.hpp"
#include "services/import_process_service.hpp"
#include "services/mockups_service.hpp"
#include "services/product_images_service.hpp"

namespace kestrune::dispatch {

namespace templates = services::mockups_service;
namespace mockups = publishing::mockups;

std::vector<CommandRow> mockups_commands() {
  return {
      sync<&mockups::create_mockup_setting>("create_mockup_setting"),
      sync<null_on_failure<&templates::get_detail>>("get_mockup_setting"),
      async<empty_on_failure<&templates::get_all>>("query_mockup_settings"),
      async<&mockups::update_mockup>("update_mockup"),
      sync<always_null<&templates::delete_>>("delete_mockup"),
      sync<always_null<&services::product_images_service::delete_>>("delete_image"),
      sync<always_null<&services::import_process_service::update_mockup_setting>>(
          "update_mockup_setting_to_import_process"),
      async<&mockups::create_product_mockup>("create_product_mockup"),
      async<&mockups::create_mockup_images_for_import_process>(
          "create_mockup_images_for_import_process"),
  };
}

}  // namespace kestrune::dispatch
