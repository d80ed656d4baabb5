#pragma once
// The argument records of the publishing commands: browser profiles, Merch upload templates,
// upload marks and uploads. Each field table names the wire keys in the order they are decoded.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "models/field.hpp"

namespace kestrune::models {

// The arguments of `query_antidetect_profiles`.
struct QueryAntidetectProfilesArgs {
  std::string search_term{};
  std::optional<std::string> antidetect_platform{};

  static constexpr auto fields() {
    using A = QueryAntidetectProfilesArgs;
    return std::make_tuple(field("search_term", &A::search_term),
                           field("antidetect_platform", &A::antidetect_platform));
  }
};

// The arguments of `get_antidetect_profile`.
struct AntidetectProfileRowArgs {
  int32_t row_id{};  // the row's own id, not the profile manager's

  static constexpr auto fields() {
    return std::make_tuple(field("id_value", &AntidetectProfileRowArgs::row_id));
  }
};

// The arguments of `sync_antidetect_profiles`.
struct SyncAntidetectProfilesArgs {
  std::string antidetect_name{};

  static constexpr auto fields() {
    return std::make_tuple(field("antidetect_name", &SyncAntidetectProfilesArgs::antidetect_name));
  }
};

// The arguments of `start_antidetect_profile` and `delete_antidetect_profile`: the manager's
// profile id.
struct AntidetectProfileIdArgs {
  std::string antidetect_profile_id{};

  static constexpr auto fields() {
    return std::make_tuple(
        field("antidetect_profile_id", &AntidetectProfileIdArgs::antidetect_profile_id));
  }
};

// The arguments of `ping`.
struct PingArgs {
  std::string url{};

  static constexpr auto fields() { return std::make_tuple(field("url", &PingArgs::url)); }
};

// The arguments of `get_merch_upload_setting` and `delete_merch_upload_setting`.
struct MerchUploadSettingIdArgs {
  int32_t merch_upload_setting_id{};

  static constexpr auto fields() {
    return std::make_tuple(
        field("merch_upload_setting_id", &MerchUploadSettingIdArgs::merch_upload_setting_id));
  }
};

// The arguments of `create_merch_upload_setting`.
struct CreateMerchUploadSettingArgs {
  std::string name{};
  std::string dark_design_setting{};
  std::string light_design_setting{};

  static constexpr auto fields() {
    using A = CreateMerchUploadSettingArgs;
    return std::make_tuple(field("name", &A::name),
                           field("dark_design_setting", &A::dark_design_setting),
                           field("light_design_setting", &A::light_design_setting));
  }
};

// The arguments of `update_merch_upload_setting`: only the texts given change.
struct UpdateMerchUploadSettingArgs {
  int32_t merch_upload_setting_id{};
  std::optional<std::string> name{};
  std::optional<std::string> dark_design_setting{};
  std::optional<std::string> light_design_setting{};

  static constexpr auto fields() {
    using A = UpdateMerchUploadSettingArgs;
    return std::make_tuple(field("merch_upload_setting_id", &A::merch_upload_setting_id),
                           field("name", &A::name),
                           field("dark_design_setting", &A::dark_design_setting),
                           field("light_design_setting", &A::light_design_setting));
  }
};

// The arguments of `toggle_merch_uploaded`.
struct MerchUploadedArgs {
  int32_t product_id{};
  bool merch_uploaded{};

  static constexpr auto fields() {
    using A = MerchUploadedArgs;
    return std::make_tuple(field("product_id", &A::product_id),
                           field("merch_uploaded", &A::merch_uploaded));
  }
};

// The arguments of `toggle_teepublic_uploaded` and `toggle_tiktokshop_uploaded`: the interface
// sends the TikTok Shop flag under the TeePublic key.
struct TeepublicUploadedArgs {
  int32_t product_id{};
  bool teepublic_uploaded{};

  static constexpr auto fields() {
    using A = TeepublicUploadedArgs;
    return std::make_tuple(field("product_id", &A::product_id),
                           field("teepublic_uploaded", &A::teepublic_uploaded));
  }
};

// The arguments of `toggle_redbubble_uploaded`.
struct RedbubbleUploadedArgs {
  int32_t product_id{};
  bool redbubble_uploaded{};

  static constexpr auto fields() {
    using A = RedbubbleUploadedArgs;
    return std::make_tuple(field("product_id", &A::product_id),
                           field("redbubble_uploaded", &A::redbubble_uploaded));
  }
};

// The arguments of `count_uploaded_merch_by_import_progress_id` and
// `count_uploaded_teepublic_by_import_progress_id`.
struct UploadedCountArgs {
  int32_t import_process_id{};

  static constexpr auto fields() {
    return std::make_tuple(field("import_process_id", &UploadedCountArgs::import_process_id));
  }
};

// What every batch upload run is given: the process, the browser profile and its driver.
struct BatchRunArgs {
  int32_t import_process_id{};
  std::string port{};
  std::string antidetect_name{};
  std::string antidetect_profile_id{};
  std::string driver_path{};

  // The run's keys in wire order, with a command's own keys `between` the profile id and the
  // driver path and `after` it.
  static constexpr auto run_fields(auto between, auto after) {
    using A = BatchRunArgs;
    return std::tuple_cat(
        std::make_tuple(field("import_process_id", &A::import_process_id), field("port", &A::port),
                        field("antidetect_name", &A::antidetect_name),
                        field("antidetect_profile_id", &A::antidetect_profile_id)),
        between, std::make_tuple(field("driver_path", &A::driver_path)), after);
  }
};

// The arguments of `upload_import_process_to_merch`.
struct MerchBatchUploadArgs : BatchRunArgs {
  int32_t merch_upload_setting_id{};
  int32_t number_of_upload_product{};

  static constexpr auto fields() {
    using A = MerchBatchUploadArgs;
    return run_fields(
        std::make_tuple(field("merch_upload_setting_id", &A::merch_upload_setting_id)),
        std::make_tuple(field("number_of_upload_product", &A::number_of_upload_product)));
  }
};

// The arguments of `upload_import_process_to_teepublic` and
// `upload_import_process_to_redbubble`.
struct BatchUploadArgs : BatchRunArgs {
  int32_t number_of_upload_product{};

  static constexpr auto fields() {
    using A = BatchUploadArgs;
    return run_fields(std::tuple<>{}, std::make_tuple(field("number_of_upload_product",
                                                            &A::number_of_upload_product)));
  }
};

// The arguments of `upload_import_process_to_tiktokshop`.
struct TiktokshopBatchUploadArgs : BatchRunArgs {
  std::string clone_url{};

  static constexpr auto fields() {
    return run_fields(std::tuple<>{},
                      std::make_tuple(field("clone_url", &TiktokshopBatchUploadArgs::clone_url)));
  }
};

// The arguments of `upload_redbubble`, and the first ones of the other single uploads.
struct SingleUploadArgs {
  std::string antidetect_profile_id{};
  int32_t product_id{};
  std::string design_url{};

  static constexpr auto fields() {
    using A = SingleUploadArgs;
    return std::make_tuple(field("antidetect_profile_id_value", &A::antidetect_profile_id),
                           field("product_id_value", &A::product_id),
                           field("design_url", &A::design_url));
  }
};

// The arguments of `upload_merch`.
struct MerchUploadArgs : SingleUploadArgs {
  int32_t merch_upload_setting_id{};
  std::string bg_color{};

  static constexpr auto fields() {
    using A = MerchUploadArgs;
    return std::tuple_cat(
        SingleUploadArgs::fields(),
        std::make_tuple(field("merch_upload_setting_id", &A::merch_upload_setting_id),
                        field("bg_color", &A::bg_color)));
  }
};

// The arguments of `upload_teepublic`.
struct TeepublicUploadArgs : SingleUploadArgs {
  std::string bg_color{};

  static constexpr auto fields() {
    return std::tuple_cat(SingleUploadArgs::fields(),
                          std::make_tuple(field("bg_color", &TeepublicUploadArgs::bg_color)));
  }
};

// The arguments of `create_merch_excel`.
struct CreateMerchExcelArgs {
  std::string input_folder{};
  std::string copilot_key{};

  static constexpr auto fields() {
    using A = CreateMerchExcelArgs;
    return std::make_tuple(field("input_folder", &A::input_folder),
                           field("copilot_key", &A::copilot_key));
  }
};

}  // namespace kestrune::models
