#include "publishing/mockups.hpp"

#include "models/args/mockups.hpp"
#include "services/mockups_service.hpp"

namespace kestrune::publishing::mockups {
namespace {

models::NewMockup template_row(const models::CreateMockupSettingArgs& args) {
  auto now = db::DateTime::now_utc();
  return {args.name,
          args.group,
          args.background_color,
          models::crop_list_text(args.crop_list),
          models::file_list_text(args.file_list),
          now,
          now};
}

kestrune::Result<models::Mockup> prefixed(kestrune::Result<models::Mockup> row,
                                          const std::string& prefix) {
  if (!row) return kestrune::fail(prefix + row.error());
  return row;
}

}  // namespace

kestrune::Result<models::Mockup> create_mockup_setting(
    db::Connection& c, const models::CreateMockupSettingArgs& args) {
  auto row = template_row(args);
  return prefixed(services::mockups_service::create(c, row), "Error creating merch metadata: ");
}

kestrune::Result<models::Mockup> update_mockup(db::Connection& c,
                                               const models::UpdateMockupArgs& args) {
  auto row = template_row(args);
  return prefixed(services::mockups_service::update(c, args.mockup_id, row),
                  "Error updating merch metadata: ");
}

std::vector<models::Mockup> get_mockup_settings_by_group(db::Connection& c,
                                                         const std::string& group_name) {
  auto rows = services::mockups_service::get_by_group(c, group_name);
  return rows ? std::move(rows).value() : std::vector<models::Mockup>{};
}

}  // namespace kestrune::publishing::mockups
