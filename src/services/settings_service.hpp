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

// The first settings row with every key as typed; nothing when the table is empty.
kestrune::Result<std::optional<models::Setting>> get_detail(db::Connection& c);

// Writes all ten columns of the row (an absent key writes NULL) and answers it as stored,
// keys shown as typed.
kestrune::Result<models::Setting> update(db::Connection& c, const models::UpdateSettingArgs& args);

}  // namespace kestrune::services::settings_service
