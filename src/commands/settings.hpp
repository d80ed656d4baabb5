#pragma once
// The settings row: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands {

kestrune::NotBuilt get_setting();
kestrune::NotBuilt update_setting(std::optional<std::string> open_api_key,
                                  std::optional<std::string> gemini_api_key,
                                  std::optional<std::string> deepseek_api_key,
                                  std::optional<std::string> anthropic_api_key,
                                  std::optional<std::string> perperplexity_api_key,
                                  std::optional<std::string> flux_pro_api_key, std::string gpm_url,
                                  std::string genlogin_url, std::string gologin_url,
                                  std::string multilogin_url);

}  // namespace commands
