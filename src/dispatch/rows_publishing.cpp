// Browser profiles, Merch upload settings, upload marks and uploads.
#include "commands/publishing.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace publishing = commands::publishing;

std::vector<CommandRow> publishing_commands() {
  return {
      sync<empty_on_failure<&publishing::query_antidetect_profiles>>(
          "query_antidetect_profiles", "search_term", "antidetect_platform"),
      sync<&publishing::get_antidetect_profile>("get_antidetect_profile", "id_value"),
      async<&publishing::sync_antidetect_profiles>("sync_antidetect_profiles", "antidetect_name"),
      async<&publishing::start_antidetect_profile>("start_antidetect_profile",
                                                   "antidetect_profile_id"),
      async<always_null<&publishing::delete_antidetect_profile>>("delete_antidetect_profile",
                                                                 "antidetect_profile_id"),
      async<&publishing::ping>("ping", "url"),
      async<&publishing::check_upload_api>("check_upload_api"),
      sync<null_on_failure<&publishing::query_merch_upload_settings>>(
          "query_merch_upload_settings"),
      sync<null_on_failure<&publishing::get_merch_upload_setting>>("get_merch_upload_setting",
                                                                   "merch_upload_setting_id"),
      sync<null_on_failure<&publishing::create_merch_upload_setting>>(
          "create_merch_upload_setting", "name", "dark_design_setting", "light_design_setting"),
      sync<null_on_failure<&publishing::update_merch_upload_setting>>(
          "update_merch_upload_setting", "merch_upload_setting_id", "name", "dark_design_setting",
          "light_design_setting"),
      sync<&publishing::delete_merch_upload_setting>("delete_merch_upload_setting",
                                                     "merch_upload_setting_id"),
      sync<always_null<&publishing::toggle_merch_uploaded>>("toggle_merch_uploaded", "product_id",
                                                            "merch_uploaded"),
      sync<always_null<&publishing::toggle_teepublic_uploaded>>("toggle_teepublic_uploaded",
                                                                "product_id", "teepublic_uploaded"),
      sync<always_null<&publishing::toggle_redbubble_uploaded>>("toggle_redbubble_uploaded",
                                                                "product_id", "redbubble_uploaded"),
      sync<always_null<&publishing::toggle_tiktokshop_uploaded>>(
          "toggle_tiktokshop_uploaded", "product_id", "teepublic_uploaded"),
      sync<&publishing::count_uploaded_merch_by_import_progress_id>(
          "count_uploaded_merch_by_import_progress_id", "import_process_id"),
      sync<&publishing::count_uploaded_teepublic_by_import_progress_id>(
          "count_uploaded_teepublic_by_import_progress_id", "import_process_id"),
      async<&publishing::upload_import_process_to_merch>(
          "upload_import_process_to_merch", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "merch_upload_setting_id", "driver_path",
          "number_of_upload_product"),
      async<&publishing::upload_import_process_to_teepublic>(
          "upload_import_process_to_teepublic", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "driver_path", "number_of_upload_product"),
      async<&publishing::upload_import_process_to_redbubble>(
          "upload_import_process_to_redbubble", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "driver_path", "number_of_upload_product"),
      async<&publishing::upload_import_process_to_tiktokshop>(
          "upload_import_process_to_tiktokshop", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "driver_path", "clone_url"),
      async<&publishing::upload_merch>("upload_merch", "antidetect_profile_id_value",
                                       "product_id_value", "design_url", "merch_upload_setting_id",
                                       "bg_color"),
      async<&publishing::upload_teepublic>("upload_teepublic", "antidetect_profile_id_value",
                                           "product_id_value", "design_url", "bg_color"),
      async<&publishing::upload_redbubble>("upload_redbubble", "antidetect_profile_id_value",
                                           "product_id_value", "design_url"),
      async<&publishing::create_merch_excel>("create_merch_excel", "input_folder", "copilot_key"),
      async<always_null<&publishing::upload_to_printerval>>("upload_to_printerval"),
  };
}

}  // namespace dispatch
