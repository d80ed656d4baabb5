#pragma once
// Mockup templates: the only code that reads or writes `mockups`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct MockupIdArgs;
struct MockupSettingIdArgs;
}  // namespace kestrune::models

namespace kestrune::services::mockups_service {

// Every template, newest creation time first.
kestrune::Result<std::vector<models::Mockup>> get_all(db::Connection& c);

// The template with that id, or nothing.
kestrune::Result<std::optional<models::Mockup>> get_detail(db::Connection& c,
                                                           const models::MockupSettingIdArgs& args);

// The templates whose group name is exactly `group_name`, in storage order.
kestrune::Result<std::vector<models::Mockup>> get_by_group(db::Connection& c,
                                                           const std::string& group_name);

// Stores a template and answers the row as stored.
kestrune::Result<models::Mockup> create(db::Connection& c, const models::NewMockup& row);

// Replaces every text of the row and its update time, keeping its creation time; no row with
// that id is "Record not found".
kestrune::Result<models::Mockup> update(db::Connection& c, int32_t id,
                                        const models::NewMockup& texts);

kestrune::Status delete_(db::Connection& c, const models::MockupIdArgs& args);

}  // namespace kestrune::services::mockups_service
