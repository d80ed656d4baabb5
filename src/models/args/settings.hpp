#pragma once
// The argument record of the settings command.

#include <optional>
#include <string>
#include <tuple>

#include "models/field.hpp"

namespace kestrune::models {

// The arguments of `update_setting`: the AI service keys (absent ones are stored as NULL) and
// the managers' addresses.
struct UpdateSettingArgs {
  std::optional<std::string> open_api_key{};
  std::optional<std::string> gemini_api_key{};
  std::optional<std::string> deepseek_api_key{};
  std::optional<std::string> anthropic_api_key{};
  std::optional<std::string> perperplexity_api_key{};
  std::optional<std::string> flux_pro_api_key{};
  std::string gpm_url{};
  std::string genlogin_url{};
  std::string gologin_url{};
  std::string multilogin_url{};
  static constexpr auto fields() {
    using A = UpdateSettingArgs;
    return std::make_tuple(
        field("open_api_key", &A::open_api_key), field("gemini_api_key", &A::gemini_api_key),
        field("deepseek_api_key", &A::deepseek_api_key),
        field("anthropic_api_key", &A::anthropic_api_key),
        field("perperplexity_api_key", &A::perperplexity_api_key),
        field("flux_pro_api_key", &A::flux_pro_api_key), field("gpm_url", &A::gpm_url),
        field("genlogin_url", &A::genlogin_url), field("gologin_url", &A::gologin_url),
        field("multilogin_url", &A::multilogin_url));
  }
};

}  // namespace kestrune::models
