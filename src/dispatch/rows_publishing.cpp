// Browser profiles, Merch upload settings, upload marks and uploads.
#include "commands/publishing.hpp"
#include "dispatch/listing_rows.hpp"
#include "dispatch/rows.hpp"
#include "models/args/products.hpp"
#include "models/args/publishing.hpp"
#include "net/upload_server.hpp"
#include "publishing/batch_upload.hpp"
#include "publishing/merch.hpp"
#include "publishing/printerval.hpp"
#include "publishing/single_upload.hpp"
#include "services/antidetect_profile_service.hpp"
#include "services/merch_upload_setting_service.hpp"
#include "services/update_product_service.hpp"

namespace kestrune::dispatch {

namespace publishing = commands::publishing;
namespace profiles = services::antidetect_profile_service;
namespace templates = services::merch_upload_setting_service;
namespace marks = services::update_product_service;
namespace batch_upload = kestrune::publishing::batch_upload;
namespace single_upload = kestrune::publishing::single_upload;
namespace merch_sheet = kestrune::publishing::merch;
namespace printerval = kestrune::publishing::printerval;

std::vector<CommandRow> publishing_commands() {
  std::vector<CommandRow> rows{
      sync<empty_on_failure<&publishing::query_antidetect_profiles>>("query_antidetect_profiles"),
      sync<&publishing::get_antidetect_profile>("get_antidetect_profile"),
      async<&profiles::sync>("sync_antidetect_profiles"),
      async<&profiles::restart>("start_antidetect_profile"),
      async<always_null<&profiles::delete_>>("delete_antidetect_profile"),
      async<&publishing::ping>("ping"),
      async<&net::upload_server::connect_answer>("check_upload_api"),
      sync<null_on_failure<&templates::get_all>>("query_merch_upload_settings"),
      sync<null_on_failure<&templates::get_detail>>("get_merch_upload_setting"),
      sync<null_on_failure<&templates::create>>("create_merch_upload_setting"),
      sync<null_on_failure<&templates::update>>("update_merch_upload_setting"),
      sync<&templates::delete_>("delete_merch_upload_setting"),
      sync<always_null<&marks::toggle_merch_uploaded>>("toggle_merch_uploaded"),
      sync<always_null<&marks::toggle_teepublic_uploaded>>("toggle_teepublic_uploaded"),
      sync<always_null<&marks::toggle_redbubble_uploaded>>("toggle_redbubble_uploaded"),
      sync<always_null<&marks::toggle_tiktokshop_uploaded>>("toggle_tiktokshop_uploaded"),
  };
  services::listings::for_each_kind(
      [&]<class K>() { listing_rows::add_uploaded_count_row<K>(rows); });
  rows.insert(rows.end(),
              {
                  async<&batch_upload::to_merch>("upload_import_process_to_merch"),
                  async<&batch_upload::to_teepublic>("upload_import_process_to_teepublic"),
                  async<&batch_upload::to_redbubble>("upload_import_process_to_redbubble"),
                  async<&batch_upload::to_tiktokshop>("upload_import_process_to_tiktokshop"),
                  async<&single_upload::to_merch>("upload_merch"),
                  async<&single_upload::to_teepublic>("upload_teepublic"),
                  async<&single_upload::to_redbubble>("upload_redbubble"),
                  async<&merch_sheet::write_merch_workbook>("create_merch_excel"),
                  async<always_null<&printerval::upload_design>>("upload_to_printerval"),
              });
  return rows;
}

}  // namespace kestrune::dispatch
