// The settings row.
#include "commands/settings.hpp"
#include "dispatch/rows.hpp"
#include "models/args/settings.hpp"
#include "services/settings_service.hpp"

namespace kestrune::dispatch {

std::vector<CommandRow> settings_commands() {
  return {
      sync<&commands::settings::get_setting>("get_setting"),
      serial<always_null<&services::settings_service::update>>("update_setting"),
  };
}

}  // namespace kestrune::dispatch
