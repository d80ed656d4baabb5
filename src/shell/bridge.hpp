#pragma once
// One request from the page, one reply: the shell's own services ("plugin:" names) are answered
// here, everything else goes to the command dispatcher. Both transports (the desktop window and
// the test host) hand their requests to `handle_request`.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/runner.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_store.hpp"

namespace shell {

using ordered_json = nlohmann::ordered_json;
using Done = std::function<void(ordered_json)>;

// File and folder pickers. `done` gets a path, a list of paths, or null when cancelled.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void open(const ordered_json& args, Done done) = 0;
  virtual void save(const ordered_json& args, Done done) = 0;
};

struct ShellServices {
  SettingsStore* store = nullptr;
  SecretStore* secrets = nullptr;
  Dialogs* dialogs = nullptr;
  Runner* runner = nullptr;
  std::filesystem::path app_data_dir;
  std::function<void()> show_window;
};

inline constexpr std::string_view kPluginPrefix = "plugin:";

// Answers `request` ({"cmd", "args"}) with {"ok": true, "value"} or {"ok": false, "error"}.
// `reply` runs exactly once, possibly later and on another thread.
void handle_request(ShellServices& services, const ordered_json& request,
                    std::function<void(ordered_json)> reply);

// The same for a request still in its JSON text, as the transports receive it. Text that is not
// JSON, or nests deeper than kestrune::kMaxJsonDepth, is answered as an invalid request.
void handle_request_text(ShellServices& services, std::string_view text,
                         std::function<void(ordered_json)> reply);

// Text of a JSON value for the page, never failing on bytes that are not UTF-8.
std::string to_text(const ordered_json& value);

}  // namespace shell
