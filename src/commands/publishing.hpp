#pragma once
// Browser profiles, uploads, Merch templates and tools: one function per command.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "antidetect/manager.hpp"
#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands::publishing {

kestrune::Result<std::vector<models::AntidetectProfile>> query_antidetect_profiles(
    db::Connection& c, std::string search_term, std::optional<std::string> antidetect_platform);
kestrune::Result<std::optional<models::AntidetectProfile>> get_antidetect_profile(db::Connection& c,
                                                                                  int32_t id_value);
void sync_antidetect_profiles(db::Connection& c, std::string antidetect_name);
std::optional<antidetect::genlogin::StartProfile> start_antidetect_profile(
    db::Connection& c, std::string antidetect_profile_id);
bool delete_antidetect_profile(db::Connection& c, std::string antidetect_profile_id);
bool ping(std::string url);
kestrune::Result<nlohmann::ordered_json> check_upload_api();
kestrune::Result<std::vector<models::MerchUploadSetting>> query_merch_upload_settings(
    db::Connection& c);
kestrune::Result<std::optional<models::MerchUploadSetting>> get_merch_upload_setting(
    db::Connection& c, int32_t merch_upload_setting_id);
kestrune::Result<models::MerchUploadSetting> create_merch_upload_setting(
    db::Connection& c, std::string name, std::string dark_design_setting,
    std::string light_design_setting);
kestrune::Result<models::MerchUploadSetting> update_merch_upload_setting(
    db::Connection& c, int32_t merch_upload_setting_id, std::optional<std::string> name,
    std::optional<std::string> dark_design_setting,
    std::optional<std::string> light_design_setting);
bool delete_merch_upload_setting(db::Connection& c, int32_t merch_upload_setting_id);
kestrune::Status toggle_merch_uploaded(db::Connection& c, int32_t product_id, bool merch_uploaded);
kestrune::Status toggle_teepublic_uploaded(db::Connection& c, int32_t product_id,
                                           bool teepublic_uploaded);
kestrune::Status toggle_redbubble_uploaded(db::Connection& c, int32_t product_id,
                                           bool redbubble_uploaded);
kestrune::Status toggle_tiktokshop_uploaded(db::Connection& c, int32_t product_id,
                                            bool teepublic_uploaded);
kestrune::Result<int64_t> count_uploaded_merch_by_import_progress_id(db::Connection& c,
                                                                     int32_t import_process_id);
kestrune::Result<int64_t> count_uploaded_teepublic_by_import_progress_id(db::Connection& c,
                                                                         int32_t import_process_id);
kestrune::Status upload_import_process_to_merch(db::Connection& c, int32_t import_process_id,
                                                std::string port, std::string antidetect_name,
                                                std::string antidetect_profile_id,
                                                int32_t merch_upload_setting_id,
                                                std::string driver_path,
                                                int32_t number_of_upload_product);
kestrune::Status upload_import_process_to_teepublic(db::Connection& c, int32_t import_process_id,
                                                    std::string port, std::string antidetect_name,
                                                    std::string antidetect_profile_id,
                                                    std::string driver_path,
                                                    int32_t number_of_upload_product);
kestrune::Status upload_import_process_to_redbubble(db::Connection& c, int32_t import_process_id,
                                                    std::string port, std::string antidetect_name,
                                                    std::string antidetect_profile_id,
                                                    std::string driver_path,
                                                    int32_t number_of_upload_product);
kestrune::Status upload_import_process_to_tiktokshop(db::Connection& c, int32_t import_process_id,
                                                     std::string port, std::string antidetect_name,
                                                     std::string antidetect_profile_id,
                                                     std::string driver_path,
                                                     std::string clone_url);
kestrune::Status upload_merch(db::Connection& c, std::string antidetect_profile_id_value,
                              int32_t product_id_value, std::string design_url,
                              int32_t merch_upload_setting_id, std::string bg_color);
kestrune::Status upload_teepublic(db::Connection& c, std::string antidetect_profile_id_value,
                                  int32_t product_id_value, std::string design_url,
                                  std::string bg_color);
kestrune::Status upload_redbubble(db::Connection& c, std::string antidetect_profile_id_value,
                                  int32_t product_id_value, std::string design_url);
kestrune::Status create_merch_excel(std::string input_folder, std::string copilot_key);
kestrune::Status upload_to_printerval();

}  // namespace commands::publishing
