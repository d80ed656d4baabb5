#include "commands/settings.hpp"

namespace commands {

kestrune::NotBuilt get_setting() {
  return {};
}
kestrune::NotBuilt update_setting(std::optional<std::string> /*open_api_key*/,
                                  std::optional<std::string> /*gemini_api_key*/,
                                  std::optional<std::string> /*deepseek_api_key*/,
                                  std::optional<std::string> /*anthropic_api_key*/,
                                  std::optional<std::string> /*perperplexity_api_key*/,
                                  std::optional<std::string> /*flux_pro_api_key*/,
                                  std::string /*gpm_url*/, std::string /*genlogin_url*/,
                                  std::string /*gologin_url*/, std::string /*multilogin_url*/) {
  return {};
}

}  // namespace commands
