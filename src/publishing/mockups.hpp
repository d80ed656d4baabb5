#pragma once
// Mockup templates: where a design is pasted on which template photos, kept as one `mockups` row
// with the paste boxes and the photo paths as compact JSON texts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/inputs.hpp"
#include "models/mockup_lists.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct CreateMockupSettingArgs;
struct UpdateMockupArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::mockups {

// The stored row, or "Error creating merch metadata: " and the database error.
kestrune::Result<models::Mockup> create_mockup_setting(db::Connection& c,
                                                       const models::CreateMockupSettingArgs& args);

// The updated row, or "Error updating merch metadata: " and the database error ("Record not
// found" for an id without a row).
kestrune::Result<models::Mockup> update_mockup(db::Connection& c,
                                               const models::UpdateMockupArgs& args);

// The group's templates in storage order; none when the read fails.
std::vector<models::Mockup> get_mockup_settings_by_group(db::Connection& c,
                                                         const std::string& group_name);

}  // namespace kestrune::publishing::mockups
