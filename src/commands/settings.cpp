#include "commands/settings.hpp"

#include "services/settings_service.hpp"

namespace kestrune::commands::settings {

kestrune::Result<std::optional<models::Setting>> get_setting(db::Connection& c) {
  auto row = services::settings_service::get_detail(c);
  if (!row) return kestrune::fail("Error retrieving settings: " + row.error());
  return row;
}

}  // namespace kestrune::commands::settings
