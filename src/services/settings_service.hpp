#pragma once
// The one settings row: AI service keys (protected at rest) and the managers' addresses.

#include <optional>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct UpdateSettingArgs;
}  // namespace kestrune::models

namespace kestrune::services::settings_service {

// The first settings row with every key as typed (a key that cannot be read reads as "");
// nothing when the table is empty.
kestrune::Result<std::optional<models::Setting>> get_detail(db::Connection& c);

// The same row for the settings screens, told whether its keys can be read and new ones saved
// in this process, and which stored keys cannot be read.
kestrune::Result<std::optional<models::SettingRead>> read_for_screen(db::Connection& c);

// Writes all ten columns of the row (an absent key writes NULL) and answers it as stored,
// keys shown as typed. A stored key that cannot be read is never replaced by an absent, null or
// empty one: it stays as stored, for a later launch that can read it.
kestrune::Result<models::Setting> update(db::Connection& c, const models::UpdateSettingArgs& args);

}  // namespace kestrune::services::settings_service
