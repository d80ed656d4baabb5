#pragma once
// One request from the page, one reply: the shell's own services ("plugin:" names) are answered
// here, everything else goes to the command dispatcher. Both transports (the desktop window and
// the test host) hand their requests to `handle_request`.

#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "models/json_writer.hpp"
#include "shell/runner.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_store.hpp"

namespace kestrune::shell {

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
  // Carries an event from the back end to the page, from any thread; unset where the transport
  // has no way to the page but its replies.
  std::function<void(ordered_json)> send_event;
};

inline constexpr std::string_view kPluginPrefix = "plugin:";

// Answers `request` ({"cmd", "args"}) with {"ok": true, "value"} or {"ok": false, "error"}.
// `reply` runs exactly once, possibly later and on another thread. A command's list that is
// written as it is read goes to `blocks` when given (see dispatch::Answer).
//
// A request that names its call ({"cmd", "args", "call"}, "call" a string) hears how far a long
// job has come through `send_event`, while it runs: {"event": "progress", "call", "found",
// "done", "succeeded", "failed", "current", "finished"}, the last with "finished" true, all
// before the reply.
void handle_request(ShellServices& services, const ordered_json& request,
                    std::function<void(ordered_json)> reply, models::BlockSink blocks = nullptr);

// The same for a request still in its JSON text, as the transports receive it. Text that is not
// JSON, or nests deeper than kestrune::kMaxJsonDepth, is answered as an invalid request.
void handle_request_text(ShellServices& services, std::string_view text,
                         std::function<void(ordered_json)> reply);

// The text of a resolved reply up to its value, which follows, then "}".
inline constexpr std::string_view kResolvedReplyOpening = R"({"ok":true,"value":)";

// A reply as text, for transports that send it on as it comes.
struct TextReply {
  // Gets the reply's text piece by piece, in order; false when the peer has gone.
  std::function<bool(std::string_view)> write;
  // Called once, after the last piece: whether the reply is complete (a long list that failed
  // after part of it went is cut short).
  std::function<void(bool complete)> end;
};

// The same with the reply as text: a long list goes out inside its reply as it is written.
void handle_request_text(ShellServices& services, std::string_view text, TextReply reply);

// Text of a JSON value for the page, never failing on bytes that are not UTF-8.
std::string to_text(const ordered_json& value);

}  // namespace kestrune::shell
