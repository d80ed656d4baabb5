#pragma once
// The settings read of the screens, which names its failure and tells whether the keys can be
// used in this process.

#include <optional>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::commands::settings {

kestrune::Result<std::optional<models::SettingRead>> get_setting(db::Connection& c);

}  // namespace kestrune::commands::settings
