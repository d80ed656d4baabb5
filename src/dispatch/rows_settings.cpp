// The settings row.
#include "commands/settings.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace settings = commands::settings;

std::vector<CommandRow> settings_commands() {
  return {
      sync<&settings::get_setting>("get_setting"),
      serial<always_null<&settings::update_setting>>(
          "update_setting", "open_api_key", "gemini_api_key", "deepseek_api_key",
          "anthropic_api_key", "perperplexity_api_key", "flux_pro_api_key", "gpm_url",
          "genlogin_url", "gologin_url", "multilogin_url"),
  };
}

}  // namespace dispatch
