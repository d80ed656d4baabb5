// Stand-in for the upload server: a test double and demo server that answers the upload API on
// 127.0.0.1:59978 without uploading anything. Tests script its answers and read its request log
// (see README.md beside this file). It ends when its standard input reaches end of file, which
// happens when the application that started it is gone.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/json_text.hpp"
#include "shell/loopback_server.hpp"

using namespace kestrune;

namespace {

using json = nlohmann::ordered_json;
using shell::HttpRequest;
using shell::HttpResponse;

constexpr uint16_t kDefaultPort = 59978;

struct Rule {
  std::string path;
  std::string method;  // empty: any
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  int delay_ms = 0;
  bool drop = false;
  int times = -1;  // answers left; -1: every request
};

class State {
 public:
  explicit State(std::string log_file) : log_file_(std::move(log_file)) {}

  void set_rules(std::vector<Rule> rules) {
    std::lock_guard lock(mutex_);
    rules_ = std::move(rules);
  }

  // Puts rules in front of the older ones, so they answer from now on; an older rule of the
  // same path and method is dropped.
  void put_rules(std::vector<Rule> rules) {
    std::lock_guard lock(mutex_);
    for (const auto& rule : rules) {
      std::erase_if(rules_,
                    [&](const Rule& r) { return r.path == rule.path && r.method == rule.method; });
    }
    rules_.insert(rules_.begin(), rules.begin(), rules.end());
  }

  // Takes the first rule matching the request, counting down limited ones.
  std::optional<Rule> take_rule(const HttpRequest& request) {
    std::lock_guard lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
      if (it->path != request.path) continue;
      if (!it->method.empty() && it->method != request.method) continue;
      Rule rule = *it;
      if (it->times > 0 && --it->times == 0) rules_.erase(it);
      return rule;
    }
    return std::nullopt;
  }

  void record(const HttpRequest& request) {
    json entry = {{"method", request.method}, {"path", request.path},      {"query", request.query},
                  {"params", json::object()}, {"headers", json::object()}, {"body", request.body}};
    for (const auto& [name, value] : shell::parse_query(request.query))
      entry["params"][name] = value;
    for (const auto& [name, value] : request.headers) entry["headers"][to_lower(name)] = value;
    std::lock_guard lock(mutex_);
    log_.push_back(entry);
    if (!log_file_.empty()) {
      std::ofstream out(log_file_, std::ios::app);
      out << dump(entry) << "\n";
    }
  }

  json log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void clear_log() {
    std::lock_guard lock(mutex_);
    log_ = json::array();
  }

  static std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
  }

 private:
  static std::string to_lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  std::mutex mutex_;
  std::vector<Rule> rules_;
  json log_ = json::array();
  std::string log_file_;
};

kestrune::Result<std::vector<Rule>> parse_rules(const std::string& text, bool single_allowed) {
  // The program's bounded reader: a body nested deeper than any rule is refused, not followed
  // until the stack runs out.
  auto parsed = kestrune::parse_json(text, kestrune::RepeatedMembers::last_wins);
  json value = parsed ? std::move(*parsed) : json();
  if (single_allowed && value.is_object()) value = json::array({value});
  if (!value.is_array()) return kestrune::Error{"rules must be a JSON array"};
  std::vector<Rule> rules;
  for (const auto& item : value) {
    if (!item.is_object() || !item.contains("path") || !item["path"].is_string())
      return kestrune::Error{"every rule needs a \"path\""};
    Rule rule;
    rule.path = item["path"];
    rule.method = item.value("method", "");
    rule.status = item.value("status", 200);
    if (item.contains("body"))
      rule.body =
          item["body"].is_string() ? item["body"].get<std::string>() : State::dump(item["body"]);
    else
      rule.body = R"({"success":true,"message":"ok"})";
    rule.content_type = item.value("content_type", "application/json");
    rule.delay_ms = item.value("delay_ms", 0);
    rule.drop = item.value("drop", false);
    rule.times = item.value("times", -1);
    rules.push_back(std::move(rule));
  }
  return rules;
}

HttpResponse json_answer(int status, const json& body) {
  return HttpResponse{status, {{"Content-Type", "application/json"}}, State::dump(body)};
}

HttpResponse control(State& state, const HttpRequest& request) {
  if (request.path == "/__control/rules" && request.method == "PUT") {
    auto rules = parse_rules(request.body, false);
    if (!rules) return json_answer(400, {{"error", rules.error()}});
    state.set_rules(std::move(*rules));
    return json_answer(200, {{"ok", true}});
  }
  if (request.path == "/__control/answers" && request.method == "POST") {
    auto rules = parse_rules(request.body, true);
    if (!rules) return json_answer(400, {{"error", rules.error()}});
    state.put_rules(std::move(*rules));
    return json_answer(200, {{"ok", true}});
  }
  if (request.path == "/__control/log" && request.method == "GET")
    return json_answer(200, state.log());
  if (request.path == "/__control/log" && request.method == "DELETE") {
    state.clear_log();
    return json_answer(200, {{"ok", true}});
  }
  if (request.path == "/__control/pid" && request.method == "GET")
    return json_answer(200, {{"pid", ::getpid()}});
  return json_answer(404, {{"error", "unknown control request"}});
}

const std::set<std::string> kPostPaths = {"/api/v1/upload_merch", "/api/v1/upload_teepublic",
                                          "/api/v1/upload_redbubble", "/api/v1/upload_tiktokshop",
                                          "/api/v1/remove_watermark"};

HttpResponse api(State& state, const HttpRequest& request) {
  state.record(request);
  if (auto rule = state.take_rule(request)) {
    if (rule->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(rule->delay_ms));
    if (rule->drop) {
      HttpResponse dropped;
      dropped.drop = true;
      return dropped;
    }
    return HttpResponse{rule->status, {{"Content-Type", rule->content_type}}, rule->body};
  }
  bool known = request.path == "/api/v1/connect" || kPostPaths.contains(request.path);
  if (!known) return json_answer(404, {{"success", false}, {"message", "not found"}});
  bool method_ok =
      request.path == "/api/v1/connect" ? request.method == "GET" : request.method == "POST";
  if (!method_ok) return json_answer(405, {{"success", false}, {"message", "method not allowed"}});
  return json_answer(200, {{"success", true}, {"message", "ok"}});
}

// Ends the process once standard input is closed by the other side. Only a pipe, socket or
// terminal can tell that the parent is gone; with /dev/null or a file as input the server runs
// until it is ended.
void exit_at_end_of_input() {
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0 ||
      !(S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode) || ::isatty(STDIN_FILENO)))
    return;
  std::thread([] {
    char buffer[256];
    while (true) {
      ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR)) std::_Exit(0);
    }
  }).detach();
}

std::string read_file(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t port = kDefaultPort;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--port") port = static_cast<uint16_t>(std::atoi(argv[i + 1]));
  }
  const char* log_file = std::getenv("KESTRUNE_UPLOAD_LOG");
  State state(log_file ? log_file : "");
  if (const char* script = std::getenv("KESTRUNE_UPLOAD_SCRIPT")) {
    auto rules = parse_rules(read_file(script), false);
    if (!rules) {
      std::cerr << "kestrune-upload: " << script << ": " << rules.error() << std::endl;
      return 2;
    }
    state.set_rules(std::move(*rules));
  }
  exit_at_end_of_input();
  // A server killed a moment ago may still hold the port while it goes away.
  auto server = shell::LoopbackServer::listen(
      port,
      [&state](const HttpRequest& request) {
        if (request.path.starts_with("/__control/")) return control(state, request);
        return api(state, request);
      },
      3000);
  if (!server) {
    std::cerr << "kestrune-upload: " << server.error() << std::endl;
    return 1;
  }
  std::cout << "listening on 127.0.0.1:" << (*server)->port() << std::endl;
  (*server)->run();
  return 1;
}
