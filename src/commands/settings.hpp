#pragma once
// The settings read, which names its failure.

#include <optional>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::commands::settings {

kestrune::Result<std::optional<models::Setting>> get_setting(db::Connection& c);

}  // namespace kestrune::commands::settings
