#pragma once
// The one settings row: AI service keys (protected at rest) and the managers' addresses.

#include <optional>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace services::settings_service {

// The first settings row with every key as typed; nothing when the table is empty.
kestrune::Result<std::optional<models::Setting>> get_detail(db::Connection& c);

// Writes all ten columns of the row (an absent key writes NULL) and answers it as stored,
// keys shown as typed.
kestrune::Result<models::Setting> update(db::Connection& c,
                                         const std::optional<std::string>& open_api_key,
                                         const std::optional<std::string>& gemini_api_key,
                                         const std::optional<std::string>& deepseek_api_key,
                                         const std::optional<std::string>& anthropic_api_key,
                                         const std::optional<std::string>& perperplexity_api_key,
                                         const std::optional<std::string>& flux_pro_api_key,
                                         const std::string& gpm_url,
                                         const std::string& genlogin_url,
                                         const std::string& gologin_url,
                                         const std::string& multilogin_url);

}  // namespace services::settings_service
