// Test host for browser tests: the application's setup, dispatcher, shell services and embedded
// interface over loopback HTTP. Never installed and never part of `kestrune`. Every request
// needs the session cookie, which opening URL?token=TOKEN sets; the token is written only to the
// info file (mode 0600).
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/setup.hpp"
#include "core/json_text.hpp"
#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "shell/loopback_server.hpp"
#include "shell/processes.hpp"
#include "shell/runner.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_store.hpp"

using namespace kestrune;

namespace {

using json = nlohmann::ordered_json;
using shell::HttpRequest;
using shell::HttpResponse;

constexpr const char* kCookieName = "kestrune_session";

struct Options {
  std::string info_file;
  uint16_t port = 0;
  bool real_runner = false;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--info-file" && i + 1 < argc) {
      options.info_file = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      options.port = static_cast<uint16_t>(std::atoi(argv[++i]));
    } else if (arg == "--real-runner") {
      options.real_runner = true;
    } else {
      return std::nullopt;
    }
  }
  if (options.info_file.empty()) return std::nullopt;
  return options;
}

std::string random_hex(size_t bytes) {
  std::string raw(bytes, '\0');
  for (size_t done = 0; done < bytes;) {
    ssize_t n = ::getrandom(raw.data() + done, bytes - done, 0);
    if (n > 0) done += static_cast<size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Answers file and folder pickers from a queue the test fills; an empty queue cancels.
class QueuedDialogs final : public shell::Dialogs {
 public:
  void push(json answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  void open(const json&, shell::Done done) override { done(next()); }
  void save(const json&, shell::Done done) override { done(next()); }

 private:
  json next() {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return nullptr;
    json answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }
  std::mutex mutex_;
  std::deque<json> answers_;
};

HttpResponse plain(int status, std::string text) {
  return HttpResponse{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(text)};
}

HttpResponse json_response(const json& value) {
  return HttpResponse{200, {{"Content-Type", "application/json"}}, shell::to_text(value)};
}

// The back end's events for the page, numbered in order. The page asks for the events from the
// number after the last it has and the answer waits until there is one (long polling), so a
// page that asks again after a break misses none that are still kept.
class EventLog {
 public:
  void add(json event) {
    {
      std::lock_guard lock(mutex_);
      event["seq"] = next_++;
      events_.push_back(std::move(event));
      if (events_.size() > kKept) events_.pop_front();
    }
    added_.notify_all();
  }

  // {"next", "events"}: the kept events numbered `from` and later, after waiting up to `wait`
  // for one when there is none yet; "next" is the number to ask from the next time.
  json from(uint64_t from, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    added_.wait_for(lock, wait, [&] { return next_ > from; });
    json list = json::array();
    for (const auto& event : events_)
      if (event["seq"].get<uint64_t>() >= from) list.push_back(event);
    return {{"next", next_}, {"events", std::move(list)}};
  }

 private:
  static constexpr size_t kKept = 4096;
  std::mutex mutex_;
  std::condition_variable added_;
  std::deque<json> events_;
  uint64_t next_ = 0;
};

// A whole number given as `name=N` in a query, or `fallback`.
uint64_t query_number(const std::string& query, const std::string& name, uint64_t fallback) {
  std::string key = name + "=";
  for (size_t at = 0; at <= query.size();) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    std::string_view pair(query.data() + at, end - at);
    if (pair.starts_with(key)) {
      std::string digits(pair.substr(key.size()));
      if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
          digits.size() < 19)
        return std::stoull(digits);
      return fallback;
    }
    at = end + 1;
  }
  return fallback;
}

class TestHost {
 public:
  TestHost(shell::ShellServices& services, QueuedDialogs& dialogs, shell::RecordingRunner* recorder,
           std::string token)
      : services_(services),
        dialogs_(dialogs),
        recorder_(recorder),
        token_(std::move(token)),
        session_(random_hex(32)) {}

  void set_port(uint16_t port) { port_ = port; }
  EventLog& events() { return events_; }

  // Runs before any of the body is read: a request that is not from this host's own page in
  // this session is answered without reading what it carries.
  std::optional<HttpResponse> check(const HttpRequest& request) const {
    if (!host_allowed(request)) return plain(403, "forbidden host");
    if (!origin_allowed(request)) return plain(403, "forbidden origin");
    if (auto exchanged = exchange_token(request)) return *exchanged;
    if (!has_session(request)) return plain(401, "unauthorized");
    return std::nullopt;
  }

 private:
  bool host_allowed(const HttpRequest& request) const {
    auto host = request.header("Host");
    std::string port = ":" + std::to_string(port_);
    return host && (*host == "127.0.0.1" + port || *host == "localhost" + port);
  }

  // Browsers send Origin on every POST; a request from another site is refused.
  bool origin_allowed(const HttpRequest& request) const {
    auto origin = request.header("Origin");
    if (!origin) return true;
    std::string port = ":" + std::to_string(port_);
    return *origin == "http://127.0.0.1" + port || *origin == "http://localhost" + port;
  }

  std::optional<HttpResponse> exchange_token(const HttpRequest& request) const {
    if (request.method != "GET") return std::nullopt;
    for (const auto& [name, value] : shell::parse_query(request.query)) {
      if (name != "token") continue;
      if (!same_secret(value, token_)) return plain(401, "unauthorized");
      // Always the home page: nothing of the request goes into the answer's headers.
      return HttpResponse{302,
                          {{"Location", "/"},
                           {"Set-Cookie", std::string(kCookieName) + "=" + session_ +
                                              "; Path=/; HttpOnly; SameSite=Strict"},
                           {"Cache-Control", "no-store"}},
                          ""};
    }
    return std::nullopt;
  }

  bool has_session(const HttpRequest& request) const {
    for (const auto& [name, value] : request.headers) {
      if (strcasecmp(name.c_str(), "Cookie") != 0) continue;
      std::string_view rest = value;
      while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view pair = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? "" : rest.substr(semi + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        std::string prefix = std::string(kCookieName) + "=";
        if (pair.starts_with(prefix) &&
            same_secret(std::string(pair.substr(prefix.size())), session_))
          return true;
      }
    }
    return false;
  }

 public:
  // A request that passed `check`, its body read.
  HttpResponse route(const HttpRequest& request) {
    if (request.path == "/__invoke") {
      if (request.method != "POST") return plain(405, "method not allowed");
      return invoke(request.body);
    }
    if (request.path == "/__events") {
      if (request.method != "GET") return plain(405, "method not allowed");
      auto wait =
          std::min<uint64_t>(query_number(request.query, "wait_ms", kEventWait), kEventWait);
      return json_response(
          events_.from(query_number(request.query, "from", 0), std::chrono::milliseconds(wait)));
    }
    if (request.path == "/__test/dialog") {
      if (request.method != "POST") return plain(405, "method not allowed");
      auto answers = kestrune::parse_json(request.body);
      if (!answers || !answers->is_array()) return plain(400, "expected a JSON array");
      for (auto& answer : *answers) dialogs_.push(std::move(answer));
      return json_response(nullptr);
    }
    if (request.path == "/__test/runs") {
      if (request.method != "GET") return plain(405, "method not allowed");
      return json_response(recorder_ ? recorder_->calls() : json::array());
    }
    if (request.method != "GET" && request.method != "HEAD")
      return plain(405, "method not allowed");
    return serve(request);
  }

 private:
  // The reply goes out as it is made: a long list's blocks reach the socket as they are written,
  // so the host holds at most a block of it at a time.
  HttpResponse invoke(const std::string& body) {
    HttpResponse response{200, {{"Content-Type", "application/json"}}, ""};
    response.stream = [this, body](const std::function<bool(std::string_view)>& send) {
      auto ended = std::make_shared<std::promise<bool>>();
      auto complete = ended->get_future();
      shell::handle_request_text(services_, body, shell::TextReply{send, [ended](bool whole) {
                                                                     ended->set_value(whole);
                                                                   }});
      return complete.get();
    };
    return response;
  }

  static HttpResponse serve(const HttpRequest& request) {
    auto accept = request.header("Accept-Encoding");
    bool gzip = accept && accept->find("gzip") != std::string::npos;
    shell::ServedFile file = shell::serve_app_path(request.path, gzip, request.query);
    HttpResponse response{file.status,
                          {{"Content-Type", file.mime},
                           {"Cache-Control", "no-store"},
                           {"X-Content-Type-Options", "nosniff"}},
                          std::move(file.body)};
    // Every answer here is already nosniff; the local-file answers add their sandbox, and say
    // themselves how they may be kept.
    for (auto& header : file.headers) {
      auto same_name = std::ranges::find_if(
          response.headers, [&](const auto& sent) { return sent.first == header.first; });
      if (same_name == response.headers.end())
        response.headers.push_back(std::move(header));
      else
        same_name->second = std::move(header.second);
    }
    if (file.gzipped) response.headers.emplace_back("Content-Encoding", "gzip");
    if (request.method == "HEAD") response.body.clear();
    return response;
  }

  // The longest an events request waits for one: well inside the client's own patience.
  static constexpr uint64_t kEventWait = 10000;

  shell::ShellServices& services_;
  QueuedDialogs& dialogs_;
  shell::RecordingRunner* recorder_;
  std::string token_;
  std::string session_;
  uint16_t port_ = 0;
  EventLog events_;
};

bool write_info_file(const std::string& path, const json& info) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  shell::UniqueFd owned(fd);
  ::fchmod(fd, 0600);
  std::string text = shell::to_text(info) + "\n";
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "usage: kestrune-testhost --info-file FILE [--port PORT] [--real-runner]\n";
    return 2;
  }
  auto ready = app::setup_app();
  if (!ready) {
    std::cerr << ready.error() << std::endl;
    return 1;
  }
  auto data_dir = kestrune::app_data_dir();
  auto bin_dir = shell::executable_dir();
  if (!data_dir || !bin_dir) {
    std::cerr << (data_dir ? bin_dir.error() : data_dir.error()) << std::endl;
    return 1;
  }

  shell::SettingsStore store(*data_dir / shell::kSettingsFileName);
  shell::MemorySecretStore secrets;
  QueuedDialogs dialogs;
  shell::RecordingRunner recorder;
  shell::SystemRunner system_runner(*bin_dir / shell::kUploadServerName,
                                    shell::thread_child_waiter());
  shell::Runner* runner = options->real_runner ? static_cast<shell::Runner*>(&system_runner)
                                               : static_cast<shell::Runner*>(&recorder);
  shell::ShellServices services{&store, &secrets, &dialogs, runner, *data_dir, {}, {}};

  std::string token = random_hex(32);
  TestHost host(services, dialogs, options->real_runner ? nullptr : &recorder, token);
  auto server = shell::LoopbackServer::listen(
      options->port, [&host](const HttpRequest& request) { return host.route(request); }, 0,
      [&host](const HttpRequest& request) { return host.check(request); });
  if (!server) {
    std::cerr << server.error() << std::endl;
    return 1;
  }
  host.set_port((*server)->port());
  services.send_event = [&host](json event) { host.events().add(std::move(event)); };
  std::string url = "http://127.0.0.1:" + std::to_string((*server)->port()) + "/";
  if (!write_info_file(options->info_file, {{"url", url}, {"token", token}})) {
    std::cerr << "cannot write " << options->info_file << ": " << std::strerror(errno) << std::endl;
    return 1;
  }
  std::cout << "Kestrune test host listening on " << url << std::endl;
  (*server)->run();
  return 1;
}
