/*
 * Stores and reads mockup templates through the mockups service. Create and update both build a
 * full row in template_row, where the crop boxes and file paths become text, and both pass the
 * answer through prefixed to name the failed action. The remaining reads and deletes forward to a
 * service; only the read by group hides an error.
 */
#include "controllers/mockups.hpp"

#include "services/mockups_service.hpp"
#include "services/product_images_service.hpp"

namespace controllers::mockups {
namespace {

models::NewMockup template_row(std::string name, std::string background_color,
                               std::string group_name, const std::vector<CropList>& crop_list,
                               const std::vector<std::string>& file_list) {
  // The clock is read once so that both time fields of the row hold the same instant.
  auto now = db::DateTime::now_utc();
  // The fields are filled by position, and here the group name comes before the background color,
  // the reverse of the parameter order. All three are strings, so a mix-up would compile without a
  // warning.
  return {std::move(name),
          std::move(group_name),
          std::move(background_color),
          crop_list_text(crop_list),
          file_list_text(file_list),
          now,
          now};
}

// Changes only failures: with the prefix "Error updating merch metadata: ", the error "Record not
// found" becomes "Error updating merch metadata: Record not found". A stored row is returned as it
// came.
kestrune::Result<models::Mockup> prefixed(kestrune::Result<models::Mockup> row,
                                          const std::string& prefix) {
  if (!row) return kestrune::fail(prefix + row.error());
  return row;
}

}  // namespace

kestrune::Result<models::Mockup> create_mockup_setting(db::Connection& c, std::string name,
                                                       std::string background_color,
                                                       std::string group_name,
                                                       const std::vector<CropList>& crop_list,
                                                       const std::vector<std::string>& file_list) {
  auto row = template_row(std::move(name), std::move(background_color), std::move(group_name),
                          crop_list, file_list);
  return prefixed(services::mockups_service::create(c, row), "Error creating merch metadata: ");
}

kestrune::Result<models::Mockup> update_mockup(db::Connection& c, int32_t mockup_id,
                                               std::string name, std::string background_color,
                                               std::string group_name,
                                               const std::vector<CropList>& crop_list,
                                               const std::vector<std::string>& file_list) {
  auto row = template_row(std::move(name), std::move(background_color), std::move(group_name),
                          crop_list, file_list);
  // The id travels beside the row because template_row has no place for it; the row holds only the
  // new contents.
  return prefixed(services::mockups_service::update(c, mockup_id, row),
                  "Error updating merch metadata: ");
}

kestrune::Result<std::optional<models::Mockup>> get_mockup_setting(db::Connection& c, int32_t id) {
  // Errors pass without a prefix here, unlike in create and update.
  return services::mockups_service::get_detail(c, id);
}

kestrune::Result<std::vector<models::Mockup>> query_mockup_settings(db::Connection& c) {
  return services::mockups_service::get_all(c);
}

std::vector<models::Mockup> get_mockup_settings_by_group(db::Connection& c,
                                                         const std::string& group_name) {
  auto rows = services::mockups_service::get_by_group(c, group_name);
  // A failed read and a group without templates look the same to the caller. Use
  // query_mockup_settings where the difference matters, since it keeps the error.
  return rows ? std::move(rows).value() : std::vector<models::Mockup>{};
}

kestrune::Status delete_mockup(db::Connection& c, int32_t mockup_id) {
  return services::mockups_service::delete_(c, mockup_id);
}

kestrune::Status delete_image(db::Connection& c, int32_t image_id) {
  // Works on product images through their own service; no mockup template is touched.
  return services::product_images_service::delete_(c, image_id);
}

}  // namespace controllers::mockups
