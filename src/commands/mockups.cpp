/*
 * Hands the mockup commands to the controller functions and, for the link between a mockup and an
 * import process, straight to the import process service. Nothing is checked or reworded on the
 * way, so values and errors are those of the called function. Text that the controller takes by
 * value is moved on to avoid a copy, while the lists are only read there through const references.
 */
#include "commands/mockups.hpp"

#include "controllers/mockup_runs.hpp"
#include "controllers/mockups.hpp"
#include "services/import_process_service.hpp"

namespace commands::mockups {

namespace templates = controllers::mockups;

kestrune::Result<models::Mockup> create_mockup_setting(
    db::Connection& c, std::string name_value, std::string background_color_value,
    std::string group_str_value, std::vector<controllers::mockups::CropList> crop_list,
    std::vector<std::string> file_list) {
  // The first three arguments are all strings and must keep the order name, background color,
  // group; a swap would still compile and put the texts in the wrong fields.
  return templates::create_mockup_setting(c, std::move(name_value),
                                          std::move(background_color_value),
                                          std::move(group_str_value), crop_list, file_list);
}

kestrune::Result<std::optional<models::Mockup>> get_mockup_setting(db::Connection& c,
                                                                   int32_t id_value) {
  return templates::get_mockup_setting(c, id_value);
}

kestrune::Result<std::vector<models::Mockup>> query_mockup_settings(db::Connection& c) {
  return templates::query_mockup_settings(c);
}

kestrune::Result<models::Mockup> update_mockup(
    db::Connection& c, int32_t mockup_id, std::string name_value,
    std::string background_color_value, std::string group_str_value,
    std::vector<controllers::mockups::CropList> crop_list, std::vector<std::string> file_list) {
  // After the move the three strings must not be read again in this function; the two lists are
  // still intact.
  return templates::update_mockup(c, mockup_id, std::move(name_value),
                                  std::move(background_color_value), std::move(group_str_value),
                                  crop_list, file_list);
}

kestrune::Status delete_mockup(db::Connection& c, int32_t mockup_id) {
  return templates::delete_mockup(c, mockup_id);
}

kestrune::Status delete_image(db::Connection& c, int32_t image_id) {
  // The id is that of a product image, not of a mockup: the controller sends it to the product
  // images service.
  return templates::delete_image(c, image_id);
}

kestrune::Result<models::ImportProcess> update_mockup_setting_to_import_process(
    db::Connection& c, int32_t import_process_id, std::string group_name, int32_t mockup_id,
    std::string output_folder) {
  // This call skips the controller because the row that changes, and that comes back, is the
  // import process and not the mockup.
  return services::import_process_service::update_mockup_setting(c, import_process_id, group_name,
                                                                 mockup_id, output_folder);
}

kestrune::Status create_product_mockup(db::Connection& c, int32_t product_id, int32_t mockup_id,
                                       std::string output_path, std::string mockup_group_name) {
  // The alias covers the whole controllers::mockups namespace, so it also reaches functions that
  // controllers/mockups.hpp does not declare, such as this one.
  return templates::create_product_mockup(c, product_id, mockup_id, output_path, mockup_group_name);
}

kestrune::Status create_mockup_images_for_import_process(db::Connection& c,
                                                         int32_t import_process_id,
                                                         std::string group, int32_t mockup_id,
                                                         std::string output_path) {
  return templates::create_mockup_images_for_import_process(c, import_process_id, group, mockup_id,
                                                            output_path);
}

}  // namespace commands::mockups
