/*
 * Reads the settings row for the screens; a failure gets a prefix, and an empty optional passes as
 * a success.
 */
#include "commands/settings.hpp"

#include "services/settings_service.hpp"

namespace kestrune::commands::settings {

kestrune::Result<std::optional<models::SettingRead>> get_setting(db::Connection& c) {
  auto row = services::settings_service::read_for_screen(c);
  if (!row) return kestrune::fail("Error retrieving settings: " + row.error());
  return row;
}

}  // namespace kestrune::commands::settings
