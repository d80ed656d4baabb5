/*
 * Turns a request object into a call on a shell service or the command dispatcher, and wraps what
 * comes back in a reply envelope. handle_request builds the resolve and reject callbacks, and
 * plugin_call picks a handler by name and passes them on in a Call. Handlers check their arguments
 * on the caller's thread; secrets and HTTP work then goes to a detached thread that holds its own
 * copies. The text versions parse first, and the TextReply one can also send a list's blocks
 * before the envelope exists, so it tracks whether streaming has begun.
 */
#include "shell/bridge.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/base64.hpp"
#include "core/job_progress.hpp"
#include "core/json_text.hpp"
#include "dispatch/answer_text.hpp"
#include "dispatch/dispatch.hpp"
#include "services/antidetect_profile_service.hpp"
#include "shell/app_files.hpp"
#include "shell/http_client.hpp"

namespace kestrune::shell {

namespace {

// Borrows args from handle_request's local variable, so a Call is good only until the handler
// returns. Work that goes on later must copy the values and callbacks it needs, as secrets_call
// and http_call do.
struct Call {
  const ordered_json& args;
  Done resolve;
  std::function<void(std::string)> reject;
};

// Runs slow work (network, keyring) off the caller's thread; whatever it throws becomes a
// rejection instead of ending the process.
void run_detached(std::function<void()> work, std::function<void(std::string)> reject) {
  // If no thread can be started, the constructor throws in the caller, where handle_request's
  // catch turns it into a rejection.
  std::thread([work = std::move(work), reject = std::move(reject)] {
    try {
      work();
    } catch (const std::exception& e) {
      reject(e.what());
    } catch (...) {
      reject("internal error");
    }
  }).detach();
}

// Null when the key is absent, its value is not a string, or args is not an object at all, since
// find then gives end(). The pointer leads into args and lasts no longer than it.
const std::string* string_arg(const ordered_json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// On false the call has already been rejected, so the caller just returns.
bool require_string(const Call& call, const char* key, std::string& out) {
  const std::string* value = string_arg(call.args, key);
  if (!value) {
    call.reject(std::string("invalid args: \"") + key + "\" must be a string");
    return false;
  }
  out = *value;
  return true;
}

void store_call(ShellServices& s, const std::string& op, const Call& call) {
  std::string key;
  if (op == "entries") return call.resolve(s.store->entries());
  if (op == "save") {
    auto saved = s.store->save();
    return saved ? call.resolve(nullptr) : call.reject(saved.error());
  }
  // Every remaining operation needs a key, so an unknown one sent without a key is rejected for
  // the key, not for its name.
  if (!require_string(call, "key", key)) return;
  if (op == "get") return call.resolve(s.store->get(key));
  if (op == "set") {
    // A missing value is stored as null. The contains check is needed because operator[] on a
    // const object must not be given an absent key.
    s.store->set(key, call.args.contains("value") ? call.args["value"] : ordered_json(nullptr));
    return call.resolve(nullptr);
  }
  if (op == "delete") return call.resolve(s.store->erase(key));
  call.reject("command plugin:store|" + op + " not found");
}

void secrets_call(ShellServices& s, const std::string& op, const Call& call) {
  std::string name, value;
  if (!require_string(call, "name", name)) return;
  if (op == "set" && !require_string(call, "value", value)) return;
  // Settled before the thread starts: past this point anything other than "get" or "set" is
  // "delete", which the lambda's last branch relies on.
  if (op != "get" && op != "set" && op != "delete")
    return call.reject("command plugin:secrets|" + op + " not found");
  SecretStore* store = s.secrets;
  run_detached(
      [store, op, name, value, resolve = call.resolve, reject = call.reject] {
        if (op == "get") {
          auto found = store->get(name);
          if (!found) return reject(found.error());
          // A secret that does not exist resolves to null; only a failed lookup rejects.
          return resolve(*found ? ordered_json(**found) : ordered_json(nullptr));
        }
        auto done = op == "set" ? store->set(name, value) : store->remove(name);
        done ? resolve(nullptr) : reject(done.error());
      },
      call.reject);
}

void http_call(const Call& call) {
  FetchRequest request;
  if (!require_string(call, "url", request.url)) return;
  if (!is_allowed_url(request.url)) return call.reject("url not allowed: " + request.url);
  if (const auto* method = string_arg(call.args, "method")) request.method = *method;
  if (const auto* body = string_arg(call.args, "body")) request.body = *body;
  if (auto it = call.args.find("headers"); it != call.args.end() && it->is_object()) {
    for (const auto& [name, value] : it->items())
      if (value.is_string()) request.headers.emplace_back(name, value.get<std::string>());
  }
  // Zero and negative timeouts become 1 ms, so -5 gives 1. A missing or non-integer one such as
  // 2.5 leaves the request's default.
  if (auto it = call.args.find("timeout_ms"); it != call.args.end() && it->is_number_integer())
    request.timeout_ms = std::max<long>(1, it->get<long>());
  run_detached(
      [request, resolve = call.resolve, reject = call.reject] {
        auto answer = fetch(request);
        if (!answer) return reject(answer.error());
        // The status goes to the page unexamined; only an error from fetch itself rejects.
        resolve({{"status", answer->status}, {"body", answer->body}});
      },
      call.reject);
}

void write_file_call(ShellServices& s, const Call& call) {
  std::string name, data;
  if (!require_string(call, "name", name) || !require_string(call, "data_base64", data)) return;
  auto bytes = kestrune::base64_decode(data);
  if (!bytes) return call.reject("invalid args: \"data_base64\" is not Base64");
  auto written = write_app_file(s.app_data_dir, name, *bytes);
  written ? call.resolve(written->string()) : call.reject(written.error());
}

void plugin_call(ShellServices& s, const std::string& name, const Call& call) {
  // The name must start with the prefix. "plugin:store|get" gives service "store|get", group
  // "store" and op "get"; with no bar, the group is the whole service and op is empty.
  std::string service = name.substr(kPluginPrefix.size());
  size_t bar = service.find('|');
  std::string group = service.substr(0, bar);
  std::string op = bar == std::string::npos ? "" : service.substr(bar + 1);
  if (group == "store") return store_call(s, op, call);
  if (group == "secrets") return secrets_call(s, op, call);
  if (service == "dialog|open") return s.dialogs->open(call.args, call.resolve);
  if (service == "dialog|save") return s.dialogs->save(call.args, call.resolve);
  if (service == "http|fetch") return http_call(call);
  if (service == "fs|write_file") return write_file_call(s, call);
  if (service == "path|app_data_dir") {
    std::string dir = s.app_data_dir.string();
    // Ends in a slash either way, so the page can append a file name directly.
    return call.resolve(dir.ends_with('/') ? dir : dir + "/");
  }
  if (service == "os|platform") return call.resolve("linux");
  if (service == "antidetect|profile_list_url") {
    std::string manager;
    if (!require_string(call, "name", manager)) return;
    auto url = services::antidetect_profile_service::profile_list_url(manager);
    return call.resolve(url ? ordered_json(*url) : ordered_json(nullptr));
  }
  if (service == "window|show") {
    if (s.show_window) s.show_window();
    return call.resolve(nullptr);
  }
  if (service == "shell|execute") {
    std::string program;
    if (!require_string(call, "name", program)) return;
    return s.runner->execute(program, call.resolve, call.reject);
  }
  call.reject("command " + name + " not found");
}

// The progress of the call named `call`, as events to the page.
job_progress::Sink progress_events(const ShellServices& s, const ordered_json& request) {
  auto call = request.find("call");
  if (!s.send_event || call == request.end() || !call->is_string()) return nullptr;
  // Copies the sender and the id, because a report may come after the request object is gone.
  return [send = s.send_event, id = call->get<std::string>()](const job_progress::Report& r) {
    send({{"event", "progress"},
          {"call", id},
          {"found", r.found},
          {"done", r.done},
          {"succeeded", r.succeeded},
          {"failed", r.failed},
          {"current", r.current},
          {"finished", r.finished}});
  };
}

}  // namespace

std::string to_text(const ordered_json& value) {
  return dispatch::to_text(value);
}

void handle_request(ShellServices& services, const ordered_json& request,
                    std::function<void(ordered_json)> reply, models::BlockSink blocks) {
  // Shared by every copy of the callbacks, on whichever thread they run. exchange returns the old
  // value, so the first answer sees false and goes out; a later one, such as an exception after
  // resolve, is dropped.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto shared_reply = std::make_shared<std::function<void(ordered_json)>>(std::move(reply));
  Done resolve = [answered, shared_reply](ordered_json value) {
    if (!answered->exchange(true)) (*shared_reply)({{"ok", true}, {"value", std::move(value)}});
  };
  std::function<void(ordered_json)> reject_value = [answered, shared_reply](ordered_json error) {
    if (!answered->exchange(true)) (*shared_reply)({{"ok", false}, {"error", std::move(error)}});
  };
  std::function<void(std::string)> reject = [reject_value](std::string error) {
    reject_value(std::move(error));
  };

  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string())
    return reject("invalid request: \"cmd\" must be a string");
  const std::string name = request["cmd"];
  // Absent and null args both become an empty object.
  ordered_json args = request.contains("args") ? request["args"] : ordered_json::object();
  if (args.is_null()) args = ordered_json::object();

  try {
    if (name.starts_with(kPluginPrefix))
      return plugin_call(services, name, {args, resolve, reject});
    // Only dispatched commands get the block sink and progress; plugin calls answer with a single
    // envelope.
    dispatch::dispatch_command(name, std::move(args),
                               dispatch::Answer{resolve, reject_value, std::move(blocks),
                                                progress_events(services, request)});
  } catch (const std::exception& e) {
    reject(e.what());
  } catch (...) {
    reject("internal error");
  }
}

void handle_request_text(ShellServices& services, std::string_view text,
                         std::function<void(ordered_json)> reply) {
  auto request = kestrune::parse_json(text);
  if (!request) {
    reply({{"ok", false}, {"error", "invalid request: " + request.error()}});
    return;
  }
  handle_request(services, *request, std::move(reply));
}

}  // namespace kestrune::shell

namespace kestrune::shell {

void handle_request_text(ShellServices& services, std::string_view text, TextReply reply) {
  auto out = std::make_shared<TextReply>(std::move(reply));
  // Set once the first block of a list has gone: the reply's opening went before it.
  auto streaming = std::make_shared<std::atomic<bool>>(false);
  models::BlockSink blocks = [out, streaming](std::string_view block) {
    // The first block sends the opening ahead of itself. The flag is set even if that write fails,
    // so the reply cannot start a second envelope.
    if (!streaming->exchange(true) && !out->write(kResolvedReplyOpening)) return false;
    return out->write(block);
  };
  auto on_reply = [out, streaming](ordered_json envelope) {
    // Nothing has been streamed, so the whole envelope goes in one piece, and that write decides
    // whether the reply is complete.
    if (!streaming->load()) return out->end(out->write(to_text(envelope)));
    // The opening has already said "ok":true, so a later error cannot be sent as one: the closing
    // brace is left out and end gets false. On success, the opening, a block "[1,2]" and "}" join
    // into {"ok":true,"value":[1,2]}.
    bool complete = dispatch::is_streamed_json(envelope["value"]);
    out->end(complete && out->write("}"));
  };
  auto request = kestrune::parse_json(text);
  if (!request) return on_reply({{"ok", false}, {"error", "invalid request: " + request.error()}});
  handle_request(services, *request, std::move(on_reply), std::move(blocks));
}

}  // namespace kestrune::shell
