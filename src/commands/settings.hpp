#pragma once
// The settings row: one function per command.

#include <optional>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace commands::settings {

kestrune::Result<std::optional<models::Setting>> get_setting(db::Connection& c);
kestrune::Result<models::Setting> update_setting(
    db::Connection& c, std::optional<std::string> open_api_key,
    std::optional<std::string> gemini_api_key, std::optional<std::string> deepseek_api_key,
    std::optional<std::string> anthropic_api_key, std::optional<std::string> perperplexity_api_key,
    std::optional<std::string> flux_pro_api_key, std::string gpm_url, std::string genlogin_url,
    std::string gologin_url, std::string multilogin_url);

}  // namespace commands::settings
