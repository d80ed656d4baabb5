// Mockup templates and mockup runs.
#include "commands/mockups.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace mockups = commands::mockups;

std::vector<CommandRow> mockups_commands() {
  return {
      sync<&mockups::create_mockup_setting>("create_mockup_setting", "name_value",
                                            "background_color_value", "group_str_value",
                                            "crop_list", "file_list"),
      sync<null_on_failure<&mockups::get_mockup_setting>>("get_mockup_setting", "id_value"),
      async<empty_on_failure<&mockups::query_mockup_settings>>("query_mockup_settings"),
      async<&mockups::update_mockup>("update_mockup", "mockup_id", "name_value",
                                     "background_color_value", "group_str_value", "crop_list",
                                     "file_list"),
      sync<always_null<&mockups::delete_mockup>>("delete_mockup", "mockup_id"),
      sync<always_null<&mockups::delete_image>>("delete_image", "image_id"),
      sync<always_null<&mockups::update_mockup_setting_to_import_process>>(
          "update_mockup_setting_to_import_process", "import_process_id", "group_name", "mockup_id",
          "output_folder"),
      async<&mockups::create_product_mockup>("create_product_mockup", "product_id", "mockup_id",
                                             "output_path", "mockup_group_name"),
      async<&mockups::create_mockup_images_for_import_process>(
          "create_mockup_images_for_import_process", "import_process_id", "group", "mockup_id",
          "output_path"),
  };
}

}  // namespace dispatch
