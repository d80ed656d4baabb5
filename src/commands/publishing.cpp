#include "commands/publishing.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "controllers/batch_upload.hpp"
#include "controllers/metadata.hpp"
#include "controllers/single_upload.hpp"
#include "helpers/merch.hpp"
#include "helpers/printerval.hpp"
#include "net/http.hpp"
#include "net/upload_server.hpp"
#include "services/antidetect_profile_service.hpp"
#include "services/merch_upload_setting_service.hpp"
#include "services/update_product_service.hpp"

namespace commands::publishing {

namespace profiles = services::antidetect_profile_service;
namespace templates = services::merch_upload_setting_service;
namespace batch_upload = controllers::batch_upload;
namespace single_upload = controllers::single_upload;
namespace marks = services::update_product_service;

kestrune::Result<std::vector<models::AntidetectProfile>> query_antidetect_profiles(
    db::Connection& c, std::string /*search_term*/,
    std::optional<std::string> /*antidetect_platform*/) {
  return profiles::get_all(c);
}

kestrune::Result<std::optional<models::AntidetectProfile>> get_antidetect_profile(
    db::Connection& c, int32_t id_value) {
  auto row = profiles::get_detail(c, id_value);
  if (!row) return kestrune::fail("Error retrieving merch_metadata: " + row.error());
  return row;
}

void sync_antidetect_profiles(db::Connection& c, std::string antidetect_name) {
  profiles::sync(c, antidetect_name);
}

std::optional<profiles::StartProfile> start_antidetect_profile(db::Connection& c,
                                                               std::string antidetect_profile_id) {
  return profiles::restart(c, antidetect_profile_id);
}

bool delete_antidetect_profile(db::Connection& c, std::string antidetect_profile_id) {
  return profiles::delete_(c, antidetect_profile_id);
}

// The interface asks whether the profile managers are running at their addresses.
constexpr std::chrono::seconds kPingTimeout{5};

bool ping(std::string url) {
  return net::http::answers(url, kPingTimeout);
}
kestrune::Result<nlohmann::ordered_json> check_upload_api() {
  return net::upload_server::connect_answer();
}

kestrune::Result<std::vector<models::MerchUploadSetting>> query_merch_upload_settings(
    db::Connection& c) {
  return templates::get_all(c);
}

kestrune::Result<std::optional<models::MerchUploadSetting>> get_merch_upload_setting(
    db::Connection& c, int32_t merch_upload_setting_id) {
  return templates::get_detail(c, merch_upload_setting_id);
}

kestrune::Result<models::MerchUploadSetting> create_merch_upload_setting(
    db::Connection& c, std::string name, std::string dark_design_setting,
    std::string light_design_setting) {
  return templates::create(c, std::move(name), std::move(light_design_setting),
                           std::move(dark_design_setting));
}

kestrune::Result<models::MerchUploadSetting> update_merch_upload_setting(
    db::Connection& c, int32_t merch_upload_setting_id, std::optional<std::string> name,
    std::optional<std::string> dark_design_setting,
    std::optional<std::string> light_design_setting) {
  return templates::update(c, merch_upload_setting_id, std::move(name),
                           std::move(light_design_setting), std::move(dark_design_setting));
}

bool delete_merch_upload_setting(db::Connection& c, int32_t merch_upload_setting_id) {
  return templates::delete_(c, merch_upload_setting_id);
}

kestrune::Status toggle_merch_uploaded(db::Connection& c, int32_t product_id, bool merch_uploaded) {
  return marks::uploaded_to_merch(c, {product_id}, merch_uploaded);
}
kestrune::Status toggle_teepublic_uploaded(db::Connection& c, int32_t product_id,
                                           bool teepublic_uploaded) {
  return marks::uploaded_to_teepublic(c, {product_id}, teepublic_uploaded);
}
kestrune::Status toggle_redbubble_uploaded(db::Connection& c, int32_t product_id,
                                           bool redbubble_uploaded) {
  return marks::uploaded_to_redbubble(c, {product_id}, redbubble_uploaded);
}
// The interface sends the TikTok Shop flag under the TeePublic key.
kestrune::Status toggle_tiktokshop_uploaded(db::Connection& c, int32_t product_id,
                                            bool teepublic_uploaded) {
  return marks::uploaded_to_tiktokshop(c, {product_id}, teepublic_uploaded);
}
kestrune::Result<int64_t> count_uploaded_merch_by_import_progress_id(db::Connection& c,
                                                                     int32_t import_process_id) {
  return controllers::metadata::count_uploaded_merch_by_import_progress_id(c, import_process_id);
}
kestrune::Result<int64_t> count_uploaded_teepublic_by_import_progress_id(
    db::Connection& c, int32_t import_process_id) {
  return controllers::metadata::count_uploaded_teepublic_by_import_progress_id(c,
                                                                               import_process_id);
}
kestrune::Status upload_import_process_to_merch(db::Connection& c, int32_t import_process_id,
                                                std::string port, std::string antidetect_name,
                                                std::string antidetect_profile_id,
                                                int32_t merch_upload_setting_id,
                                                std::string driver_path,
                                                int32_t number_of_upload_product) {
  return batch_upload::to_merch(c,
                                {import_process_id, std::move(port), std::move(antidetect_name),
                                 std::move(antidetect_profile_id), std::move(driver_path)},
                                merch_upload_setting_id, number_of_upload_product);
}

kestrune::Status upload_import_process_to_teepublic(db::Connection& c, int32_t import_process_id,
                                                    std::string port, std::string antidetect_name,
                                                    std::string antidetect_profile_id,
                                                    std::string driver_path,
                                                    int32_t number_of_upload_product) {
  return batch_upload::to_teepublic(c,
                                    {import_process_id, std::move(port), std::move(antidetect_name),
                                     std::move(antidetect_profile_id), std::move(driver_path)},
                                    number_of_upload_product);
}

kestrune::Status upload_import_process_to_redbubble(db::Connection& c, int32_t import_process_id,
                                                    std::string port, std::string antidetect_name,
                                                    std::string antidetect_profile_id,
                                                    std::string driver_path,
                                                    int32_t number_of_upload_product) {
  return batch_upload::to_redbubble(c,
                                    {import_process_id, std::move(port), std::move(antidetect_name),
                                     std::move(antidetect_profile_id), std::move(driver_path)},
                                    number_of_upload_product);
}

kestrune::Status upload_import_process_to_tiktokshop(db::Connection& c, int32_t import_process_id,
                                                     std::string port, std::string antidetect_name,
                                                     std::string antidetect_profile_id,
                                                     std::string driver_path,
                                                     std::string clone_url) {
  return batch_upload::to_tiktokshop(
      c,
      {import_process_id, std::move(port), std::move(antidetect_name),
       std::move(antidetect_profile_id), std::move(driver_path)},
      clone_url);
}

kestrune::Status upload_merch(db::Connection& c, std::string antidetect_profile_id_value,
                              int32_t product_id_value, std::string design_url,
                              int32_t merch_upload_setting_id, std::string bg_color) {
  return single_upload::to_merch(c, antidetect_profile_id_value, product_id_value, design_url,
                                 merch_upload_setting_id, bg_color);
}
kestrune::Status upload_teepublic(db::Connection& c, std::string antidetect_profile_id_value,
                                  int32_t product_id_value, std::string design_url,
                                  std::string bg_color) {
  return single_upload::to_teepublic(c, antidetect_profile_id_value, product_id_value, design_url,
                                     bg_color);
}
kestrune::Status upload_redbubble(db::Connection& c, std::string antidetect_profile_id_value,
                                  int32_t product_id_value, std::string design_url) {
  return single_upload::to_redbubble(c, antidetect_profile_id_value, product_id_value, design_url);
}
kestrune::Status create_merch_excel(std::string input_folder, std::string copilot_key) {
  return helpers::merch::main(input_folder, copilot_key);
}
kestrune::Status upload_to_printerval() {
  return helpers::printerval::upload_design();
}

}  // namespace commands::publishing
