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

namespace controllers::mockups {

// The stored row, or "Error creating merch metadata: " and the database error.
kestrune::Result<models::Mockup> create_mockup_setting(db::Connection& c, std::string name,
                                                       std::string background_color,
                                                       std::string group_name,
                                                       const std::vector<CropList>& crop_list,
                                                       const std::vector<std::string>& file_list);

// The updated row, or "Error updating merch metadata: " and the database error ("Record not
// found" for an id without a row).
kestrune::Result<models::Mockup> update_mockup(db::Connection& c, int32_t mockup_id,
                                               std::string name, std::string background_color,
                                               std::string group_name,
                                               const std::vector<CropList>& crop_list,
                                               const std::vector<std::string>& file_list);

kestrune::Result<std::optional<models::Mockup>> get_mockup_setting(db::Connection& c, int32_t id);
kestrune::Result<std::vector<models::Mockup>> query_mockup_settings(db::Connection& c);

// The group's templates in storage order; none when the read fails.
std::vector<models::Mockup> get_mockup_settings_by_group(db::Connection& c,
                                                         const std::string& group_name);

kestrune::Status delete_mockup(db::Connection& c, int32_t mockup_id);
kestrune::Status delete_image(db::Connection& c, int32_t image_id);

}  // namespace controllers::mockups
