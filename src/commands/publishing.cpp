#include "commands/publishing.hpp"

#include "controllers/batch_upload.hpp"
#include "helpers/merch.hpp"
#include "helpers/printerval.hpp"
#include "services/antidetect_profile_service.hpp"
#include "services/merch_upload_setting_service.hpp"

namespace commands::publishing {

namespace profiles = services::antidetect_profile_service;
namespace templates = services::merch_upload_setting_service;
namespace batch_upload = controllers::batch_upload;

kestrune::Result<std::vector<models::AntidetectProfile>> query_antidetect_profiles(
    std::string /*search_term*/, std::optional<std::string> /*antidetect_platform*/) {
  return profiles::get_all();
}

kestrune::Result<std::optional<models::AntidetectProfile>> get_antidetect_profile(
    int32_t id_value) {
  auto row = profiles::get_detail(id_value);
  if (!row) return kestrune::fail("Error retrieving merch_metadata: " + row.error());
  return row;
}

void sync_antidetect_profiles(std::string antidetect_name) {
  profiles::sync(antidetect_name);
}

std::optional<profiles::StartProfile> start_antidetect_profile(std::string antidetect_profile_id) {
  return profiles::restart(antidetect_profile_id);
}

bool delete_antidetect_profile(std::string antidetect_profile_id) {
  return profiles::delete_(antidetect_profile_id);
}

kestrune::NotBuilt ping(std::string /*url*/) {
  return {};
}
kestrune::NotBuilt check_upload_api() {
  return {};
}
// A template command that cannot read or write its row answers null, not an error.
template <class T>
std::optional<T> value_or_null(kestrune::Result<T> result) {
  if (!result) return std::nullopt;
  return std::move(result).value();
}

std::optional<std::vector<models::MerchUploadSetting>> query_merch_upload_settings() {
  return value_or_null(templates::get_all());
}

kestrune::Result<std::optional<models::MerchUploadSetting>> get_merch_upload_setting(
    int32_t merch_upload_setting_id) {
  return templates::get_detail(merch_upload_setting_id);
}

std::optional<models::MerchUploadSetting> create_merch_upload_setting(
    std::string name, std::string dark_design_setting, std::string light_design_setting) {
  return value_or_null(templates::create(std::move(name), std::move(light_design_setting),
                                         std::move(dark_design_setting)));
}

std::optional<models::MerchUploadSetting> update_merch_upload_setting(
    int32_t merch_upload_setting_id, std::optional<std::string> name,
    std::optional<std::string> dark_design_setting,
    std::optional<std::string> light_design_setting) {
  return value_or_null(templates::update(merch_upload_setting_id, std::move(name),
                                         std::move(light_design_setting),
                                         std::move(dark_design_setting)));
}

bool delete_merch_upload_setting(int32_t merch_upload_setting_id) {
  return templates::delete_(merch_upload_setting_id);
}

kestrune::NotBuilt toggle_merch_uploaded(int32_t /*product_id*/, bool /*merch_uploaded*/) {
  return {};
}
kestrune::NotBuilt toggle_teepublic_uploaded(int32_t /*product_id*/, bool /*teepublic_uploaded*/) {
  return {};
}
kestrune::NotBuilt toggle_redbubble_uploaded(int32_t /*product_id*/, bool /*redbubble_uploaded*/) {
  return {};
}
kestrune::NotBuilt toggle_tiktokshop_uploaded(int32_t /*product_id*/, bool /*teepublic_uploaded*/) {
  return {};
}
kestrune::NotBuilt count_uploaded_merch_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt count_uploaded_teepublic_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::Status upload_import_process_to_merch(int32_t import_process_id, std::string port,
                                                std::string antidetect_name,
                                                std::string antidetect_profile_id,
                                                int32_t merch_upload_setting_id,
                                                std::string driver_path,
                                                int32_t number_of_upload_product) {
  return batch_upload::to_merch({import_process_id, std::move(port), std::move(antidetect_name),
                                 std::move(antidetect_profile_id), std::move(driver_path)},
                                merch_upload_setting_id, number_of_upload_product);
}

kestrune::Status upload_import_process_to_teepublic(int32_t import_process_id, std::string port,
                                                    std::string antidetect_name,
                                                    std::string antidetect_profile_id,
                                                    std::string driver_path,
                                                    int32_t number_of_upload_product) {
  return batch_upload::to_teepublic({import_process_id, std::move(port), std::move(antidetect_name),
                                     std::move(antidetect_profile_id), std::move(driver_path)},
                                    number_of_upload_product);
}

kestrune::Status upload_import_process_to_redbubble(int32_t import_process_id, std::string port,
                                                    std::string antidetect_name,
                                                    std::string antidetect_profile_id,
                                                    std::string driver_path,
                                                    int32_t number_of_upload_product) {
  return batch_upload::to_redbubble({import_process_id, std::move(port), std::move(antidetect_name),
                                     std::move(antidetect_profile_id), std::move(driver_path)},
                                    number_of_upload_product);
}

kestrune::Status upload_import_process_to_tiktokshop(int32_t import_process_id, std::string port,
                                                     std::string antidetect_name,
                                                     std::string antidetect_profile_id,
                                                     std::string driver_path,
                                                     std::string clone_url) {
  return batch_upload::to_tiktokshop(
      {import_process_id, std::move(port), std::move(antidetect_name),
       std::move(antidetect_profile_id), std::move(driver_path)},
      clone_url);
}

kestrune::NotBuilt upload_merch(std::string /*antidetect_profile_id_value*/,
                                int32_t /*product_id_value*/, std::string /*design_url*/,
                                int32_t /*merch_upload_setting_id*/, std::string /*bg_color*/) {
  return {};
}
kestrune::NotBuilt upload_teepublic(std::string /*antidetect_profile_id_value*/,
                                    int32_t /*product_id_value*/, std::string /*design_url*/,
                                    std::string /*bg_color*/) {
  return {};
}
kestrune::NotBuilt upload_redbubble(std::string /*antidetect_profile_id_value*/,
                                    int32_t /*product_id_value*/, std::string /*design_url*/) {
  return {};
}
kestrune::Status create_merch_excel(std::string input_folder, std::string copilot_key) {
  return helpers::merch::main(input_folder, copilot_key);
}
kestrune::Status upload_to_printerval() {
  return helpers::printerval::upload_design();
}

}  // namespace commands::publishing
