#include "commands/settings.hpp"

#include "services/settings_service.hpp"

namespace commands::settings {

kestrune::Result<std::optional<models::Setting>> get_setting(db::Connection& c) {
  auto row = services::settings_service::get_detail(c);
  if (!row) return kestrune::fail("Error retrieving settings: " + row.error());
  return row;
}

kestrune::Result<models::Setting> update_setting(
    db::Connection& c, std::optional<std::string> open_api_key,
    std::optional<std::string> gemini_api_key, std::optional<std::string> deepseek_api_key,
    std::optional<std::string> anthropic_api_key, std::optional<std::string> perperplexity_api_key,
    std::optional<std::string> flux_pro_api_key, std::string gpm_url, std::string genlogin_url,
    std::string gologin_url, std::string multilogin_url) {
  return services::settings_service::update(
      c, open_api_key, gemini_api_key, deepseek_api_key, anthropic_api_key, perperplexity_api_key,
      flux_pro_api_key, gpm_url, genlogin_url, gologin_url, multilogin_url);
}

}  // namespace commands::settings
