#pragma once
// The publishing commands that add something to the service they call.

#include <optional>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct AntidetectProfileRowArgs;
struct PingArgs;
struct QueryAntidetectProfilesArgs;
}  // namespace kestrune::models

namespace kestrune::commands::publishing {

// Every profile: the search term and platform are accepted but do not filter the list.
kestrune::Result<std::vector<models::AntidetectProfile>> query_antidetect_profiles(
    db::Connection& c, const models::QueryAntidetectProfilesArgs& args);

// The profile row; a failed read is prefixed "Error retrieving merch_metadata: ".
kestrune::Result<std::optional<models::AntidetectProfile>> get_antidetect_profile(
    db::Connection& c, const models::AntidetectProfileRowArgs& args);

// Whether the address answers within the ping time-out.
bool ping(const models::PingArgs& args);

}  // namespace kestrune::commands::publishing
