// Listing texts per marketplace.
#include "commands/metadata.hpp"
#include "dispatch/rows.hpp"
#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "models/args/publishing.hpp"
#include "publishing/metadata.hpp"
#include "services/amz_product_metadata_service.hpp"
#include "services/merch_product_metadata_service.hpp"
#include "services/redbubble_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"
#include "services/tiktokshop_product_metadata_service.hpp"

namespace kestrune::dispatch {

namespace {

namespace by_process = controllers::metadata;
namespace merch = services::merch_product_metadata_service;
namespace amz = services::amz_product_metadata_service;
namespace tiktokshop = services::tiktokshop_product_metadata_service;
namespace teepublic = services::teepublic_product_metadata_service;
namespace redbubble = services::redbubble_product_metadata_service;
using commands::metadata::product_listing;

}  // namespace

std::vector<CommandRow> metadata_commands() {
  return {
      sync<null_on_failure<&product_listing<&merch::get_detail>>>("get_merch_metadata"),
      sync<&merch::create>("create_merch_metadata"),
      sync<&merch::update>("update_merch_metadata"),
      sync<empty_on_failure<&by_process::get_merch_metadata_by_import_progress_id>>(
          "get_merch_metadata_by_import_progress_id"),
      sync<&by_process::count_merch_metadata_by_import_progress_id>(
          "count_merch_metadata_by_import_progress_id"),
      sync<&product_listing<&amz::get_detail>>("get_amz_metadata"),
      sync<&amz::create>("create_amz_metadata"),
      stub<models::MetadataProductArgs>("update_amz_metadata"),
      sync<&product_listing<&tiktokshop::get_detail>>("get_tiktokshop_metadata"),
      sync<&tiktokshop::create>("create_tiktokshop_metadata"),
      sync<&tiktokshop::update>("update_tiktokshop_metadata"),
      sync<empty_on_failure<&by_process::get_tiktokshop_metadata_by_import_progress_id>>(
          "get_tiktokshop_metadata_by_import_progress_id"),
      sync<&product_listing<&teepublic::get_detail>>("get_teepublic_metadata"),
      sync<&teepublic::create>("create_teepublic_metadata"),
      sync<&teepublic::update>("update_teepublic_metadata"),
      sync<empty_on_failure<&by_process::get_teepublic_metadata_by_import_progress_id>>(
          "get_teepublic_metadata_by_import_progress_id"),
      sync<&by_process::count_teepublic_metadata_by_import_progress_id>(
          "count_teepublic_metadata_by_import_progress_id"),
      sync<&commands::metadata::count_teepublic_metadata_by_product_ids>(
          "count_teepublic_metadata_by_product_ids"),
      sync<&product_listing<&redbubble::get_detail>>("get_redbubble_metadata"),
      sync<&redbubble::create>("create_redbubble_metadata"),
      sync<&redbubble::update>("update_redbubble_metadata"),
      sync<empty_on_failure<&by_process::get_redbubble_metadata_by_import_progress_id>>(
          "get_redbubble_metadata_by_import_progress_id"),
  };
}

}  // namespace kestrune::dispatch
