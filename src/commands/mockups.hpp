/*
 * Declares the commands that keep mockup templates, tie a template to an import process and make
 * mockup images. They all work on a connection the caller owns and report failure through Result
 * or Status.
 */
#pragma once
// Mockup templates and mockup images: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands::mockups {

kestrune::Result<models::Mockup> create_mockup_setting(
    db::Connection& c, std::string name_value, std::string background_color_value,
    std::string group_str_value, std::vector<controllers::mockups::CropList> crop_list,
    std::vector<std::string> file_list);
// There are two levels to check: the Result tells whether the read worked, and the optional inside
// it tells whether there is a row.
kestrune::Result<std::optional<models::Mockup>> get_mockup_setting(db::Connection& c,
                                                                   int32_t id_value);
kestrune::Result<std::vector<models::Mockup>> query_mockup_settings(db::Connection& c);
// The new row is built from all the arguments, not merged with the stored one, so pass the present
// value for a field that should stay as it is.
kestrune::Result<models::Mockup> update_mockup(
    db::Connection& c, int32_t mockup_id, std::string name_value,
    std::string background_color_value, std::string group_str_value,
    std::vector<controllers::mockups::CropList> crop_list, std::vector<std::string> file_list);
kestrune::Status delete_mockup(db::Connection& c, int32_t mockup_id);
kestrune::Status delete_image(db::Connection& c, int32_t image_id);
kestrune::Result<models::ImportProcess> update_mockup_setting_to_import_process(
    db::Connection& c, int32_t import_process_id, std::string group_name, int32_t mockup_id,
    std::string output_folder);
// The group name comes last here, after the output path, while
// create_mockup_images_for_import_process takes it before the mockup id. Both are strings, so
// check the order when changing one call into the other.
kestrune::Status create_product_mockup(db::Connection& c, int32_t product_id, int32_t mockup_id,
                                       std::string output_path, std::string mockup_group_name);
kestrune::Status create_mockup_images_for_import_process(db::Connection& c,
                                                         int32_t import_process_id,
                                                         std::string group, int32_t mockup_id,
                                                         std::string output_path);

}  // namespace commands::mockups
