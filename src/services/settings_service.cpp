#include "services/settings_service.hpp"

#include "core/key_protection.hpp"
#include "db/connection.hpp"
#include "models/args/settings.hpp"
#include "models/query.hpp"

namespace kestrune::services::settings_service {
namespace {

using models::Setting;

// Every key column, with the member that holds it.
constexpr std::pair<const char*, std::optional<std::string> Setting::*> kKeyColumns[] = {
    {"open_api_key", &Setting::open_api_key},
    {"anthropic_api_key", &Setting::anthropic_api_key},
    {"perperplexity_api_key", &Setting::perperplexity_api_key},
    {"flux_pro_api_key", &Setting::flux_pro_api_key},
    {"gemini_api_key", &Setting::gemini_api_key},
    {"deepseek_api_key", &Setting::deepseek_api_key},
};

Setting revealed(Setting row) {
  for (const auto& [column, member] : kKeyColumns) {
    auto& value = row.*member;
    if (value) value = kestrune::key_protection::reveal(column, *value);
  }
  return row;
}

kestrune::Result<db::Value> stored_key(const char* column, const std::optional<std::string>& key) {
  if (!key) return db::Value{};
  auto protected_key = kestrune::key_protection::protect(column, *key);
  if (!protected_key) return std::move(protected_key).take_error();
  return db::Value{std::move(*protected_key)};
}

}  // namespace

kestrune::Result<std::optional<Setting>> get_detail(db::Connection& c) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto row = models::Select<Setting>().first(c);
  if (!row) return row;
  if (!*row) return std::optional<Setting>{};
  return std::optional<Setting>(revealed(std::move(**row)));
}

kestrune::Result<Setting> update(db::Connection& c, const models::UpdateSettingArgs& args) {
  if (auto opened = c.open(); !opened)
    return kestrune::Error{"Error updating settings: " + opened.error()};
  auto current = get_detail(c);
  if (!current) return kestrune::Error{"Error updating settings: " + current.error()};
  if (!*current) return kestrune::Error{"Error updating settings: there is no settings row"};

  db::Update update("settings");
  const std::pair<const char*, const std::optional<std::string>*> keys[] = {
      {"open_api_key", &args.open_api_key},
      {"gemini_api_key", &args.gemini_api_key},
      {"deepseek_api_key", &args.deepseek_api_key},
      {"anthropic_api_key", &args.anthropic_api_key},
      {"perperplexity_api_key", &args.perperplexity_api_key},
      {"flux_pro_api_key", &args.flux_pro_api_key},
  };
  for (const auto& [column, key] : keys) {
    auto value = stored_key(column, *key);
    if (!value) return kestrune::Error{"Error updating settings: " + value.error()};
    update.set(column, std::move(*value));
  }
  update.set("gpm_url", args.gpm_url)
      .set("genlogin_url", args.genlogin_url)
      .set("gologin_url", args.gologin_url)
      .set("multilogin_url", args.multilogin_url)
      .where(db::eq("settings", "id", (*current)->id));
  auto row = models::update_returning<Setting>(c, update);
  if (!row) return kestrune::Error{"Error updating settings: " + row.error()};
  return revealed(std::move(*row));
}

}  // namespace kestrune::services::settings_service
