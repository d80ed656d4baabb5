#include "services/settings_service.hpp"

#include <array>

#include "core/key_protection.hpp"
#include "db/connection.hpp"
#include "models/args/settings.hpp"
#include "models/query.hpp"

namespace kestrune::services::settings_service {
namespace {

using kestrune::key_protection::Reading;
using models::Setting;
using models::UpdateSettingArgs;

// A key column with the member of the row that holds it and the argument that sets it, in the
// order the update writes them.
struct KeyColumn {
  const char* name;
  std::optional<std::string> Setting::*stored;
  std::optional<std::string> UpdateSettingArgs::*given;
};

constexpr std::array<KeyColumn, 6> kKeyColumns = {{
    {"open_api_key", &Setting::open_api_key, &UpdateSettingArgs::open_api_key},
    {"gemini_api_key", &Setting::gemini_api_key, &UpdateSettingArgs::gemini_api_key},
    {"deepseek_api_key", &Setting::deepseek_api_key, &UpdateSettingArgs::deepseek_api_key},
    {"anthropic_api_key", &Setting::anthropic_api_key, &UpdateSettingArgs::anthropic_api_key},
    {"perperplexity_api_key", &Setting::perperplexity_api_key,
     &UpdateSettingArgs::perperplexity_api_key},
    {"flux_pro_api_key", &Setting::flux_pro_api_key, &UpdateSettingArgs::flux_pro_api_key},
}};

// The stored row read back: each key as typed ("" where it cannot be read), with what kept any
// of them from being read.
struct RevealedRow {
  Setting row;
  std::array<Reading::State, kKeyColumns.size()> states{};
  std::optional<std::string> unavailable;  // why keys cannot be read in this process
  bool holds_protected = false;
};

bool holds_protected_key(const Setting& stored) {
  for (const auto& column : kKeyColumns) {
    const auto& value = stored.*column.stored;
    if (value && kestrune::key_protection::is_protected(*value)) return true;
  }
  return false;
}

// Once one key cannot be had for the process's own reasons, neither can the others that depend
// on the same master key: they are not asked for again.
RevealedRow reveal_row(Setting stored) {
  RevealedRow out;
  out.row = std::move(stored);
  out.holds_protected = holds_protected_key(out.row);
  for (size_t i = 0; i < kKeyColumns.size(); ++i) {
    auto& value = out.row.*kKeyColumns[i].stored;
    if (!value) continue;
    Reading reading = out.unavailable && kestrune::key_protection::is_protected(*value)
                          ? Reading{Reading::State::unavailable, *out.unavailable}
                          : kestrune::key_protection::reveal(kKeyColumns[i].name, *value);
    out.states[i] = reading.state;
    if (reading.state == Reading::State::unavailable) out.unavailable = reading.text;
    value = reading.state == Reading::State::clear ? std::move(reading.text) : std::string();
  }
  return out;
}

kestrune::Result<std::optional<Setting>> stored_row(db::Connection& c) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<Setting>().first(c);
}

// What a key column is set to: a given text in its protected form; no text (absent, null or
// empty) as NULL or "" unless the stored key cannot be read, which then stays as stored.
kestrune::Result<db::Value> new_key_value(const KeyColumn& column, const std::string* stored,
                                          Reading::State state, const UpdateSettingArgs& args,
                                          bool may_make_key) {
  const auto& given = args.*column.given;
  if (given && !given->empty()) {
    auto protected_key = kestrune::key_protection::protect(column.name, *given, may_make_key);
    if (!protected_key) return std::move(protected_key).take_error();
    return db::Value{std::move(*protected_key)};
  }
  if (stored && state != Reading::State::clear) return db::Value{*stored};
  if (!given) return db::Value{};
  return db::Value{std::string()};
}

}  // namespace

kestrune::Result<std::optional<Setting>> get_detail(db::Connection& c) {
  auto row = stored_row(c);
  if (!row) return row;
  if (!*row) return std::optional<Setting>{};
  return std::optional<Setting>(reveal_row(std::move(**row)).row);
}

kestrune::Result<std::optional<models::SettingRead>> read_for_screen(db::Connection& c) {
  auto row = stored_row(c);
  if (!row) return std::move(row).take_error();
  if (!*row) return std::optional<models::SettingRead>{};
  auto revealed = reveal_row(std::move(**row));
  models::SettingRead read{std::move(revealed.row), std::nullopt};
  std::vector<std::string> unreadable;
  for (size_t i = 0; i < kKeyColumns.size(); ++i) {
    if (revealed.states[i] == Reading::State::unavailable)
      unreadable.emplace_back(kKeyColumns[i].name);
  }
  auto why = revealed.unavailable
                 ? revealed.unavailable
                 : kestrune::key_protection::why_keys_cannot_be_saved(!revealed.holds_protected);
  if (why) read.keys_unavailable = models::KeysUnavailable{*why, std::move(unreadable)};
  return std::optional<models::SettingRead>(std::move(read));
}

kestrune::Result<Setting> update(db::Connection& c, const UpdateSettingArgs& args) {
  auto current = stored_row(c);
  if (!current) return kestrune::Error{"Error updating settings: " + current.error()};
  if (!*current) return kestrune::Error{"Error updating settings: there is no settings row"};
  const Setting& stored = **current;
  auto revealed = reveal_row(stored);

  db::Update update("settings");
  for (size_t i = 0; i < kKeyColumns.size(); ++i) {
    const auto& before = stored.*kKeyColumns[i].stored;
    auto value = new_key_value(kKeyColumns[i], before ? &*before : nullptr, revealed.states[i],
                               args, !revealed.holds_protected);
    if (!value) return kestrune::Error{"Error updating settings: " + value.error()};
    update.set(kKeyColumns[i].name, std::move(*value));
  }
  update.set("gpm_url", args.gpm_url)
      .set("genlogin_url", args.genlogin_url)
      .set("gologin_url", args.gologin_url)
      .set("multilogin_url", args.multilogin_url)
      .where(db::eq("settings", "id", stored.id));
  auto row = models::update_returning<Setting>(c, update);
  if (!row) return kestrune::Error{"Error updating settings: " + row.error()};
  return reveal_row(std::move(*row)).row;
}

}  // namespace kestrune::services::settings_service
