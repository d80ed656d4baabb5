#pragma once
// Merch upload templates: a named pair of settings texts handed unread to the upload server, one
// for designs on a dark background and one for designs on a light one. The only code that reads
// or writes `merch_upload_settings`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct CreateMerchUploadSettingArgs;
struct MerchUploadSettingIdArgs;
struct UpdateMerchUploadSettingArgs;
}  // namespace kestrune::models

namespace kestrune::services::merch_upload_setting_service {

// Every template in table order.
kestrune::Result<std::vector<models::MerchUploadSetting>> get_all(db::Connection& c);

// The template with that id, or nothing.
kestrune::Result<std::optional<models::MerchUploadSetting>> get_detail(
    db::Connection& c, const models::MerchUploadSettingIdArgs& args);

// Stores a template and answers the row with the highest id.
kestrune::Result<models::MerchUploadSetting> create(
    db::Connection& c, const models::CreateMerchUploadSettingArgs& args);

// Sets the given texts only and answers the row read back; with nothing given nothing changes
// and the update fails.
kestrune::Result<models::MerchUploadSetting> update(
    db::Connection& c, const models::UpdateMerchUploadSettingArgs& args);

// True when a row went; false when there was none or the database failed.
bool delete_(db::Connection& c, const models::MerchUploadSettingIdArgs& args);

// The settings text an upload of that background class sends: "Dark" takes the dark one, any
// other class the light one.
const std::string& setting_for(const models::MerchUploadSetting& setting,
                               const std::string& bg_color);

}  // namespace kestrune::services::merch_upload_setting_service
