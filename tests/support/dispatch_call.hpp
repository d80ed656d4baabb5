#pragma once
// Runs one command through dispatch_command and waits for its one answer.

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "dispatch/answer_text.hpp"
#include "dispatch/dispatch.hpp"
#include "models/decode.hpp"

namespace testing_support {

// The catalogue that the calls of the running test go to; the catalogue fixture sets it. While
// it is unset, calls go where DATABASE_URL points.
inline kestrune::db::Location& test_catalogue() {
  static kestrune::db::Location where;
  return where;
}

inline kestrune::db::Location catalogue_of_calls() {
  return test_catalogue().url ? test_catalogue() : kestrune::db::configured_location();
}

struct Answered {
  bool resolved = false;
  kestrune::dispatch::json value;
  // The rejection text, or "" when the call resolved.
  std::string error() const {
    if (resolved) return "";
    return value.is_string() ? value.get<std::string>() : value.dump();
  }
};

inline Answered call(const std::string& name, kestrune::dispatch::json args,
                     std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto promise = std::make_shared<std::promise<Answered>>();
  auto future = promise->get_future();
  kestrune::dispatch::dispatch_command(
      name, std::move(args),
      {[promise](kestrune::dispatch::json v) {
         // Lists come written as text; tests look inside them.
         promise->set_value({true, kestrune::dispatch::as_tree(std::move(v))});
       },
       [promise](kestrune::dispatch::json v) {
         promise->set_value({false, std::move(v)});
       }},
      catalogue_of_calls());
  if (future.wait_for(limit) != std::future_status::ready) {
    return {false, "no answer within the time limit"};
  }
  return future.get();
}

// A call whose caller listens to how far its job has come: the reports in the order they came,
// and how many of them had come when the answer did.
struct Tracked {
  Answered answer;
  std::vector<kestrune::job_progress::Report> reports;
  size_t reports_before_answer = 0;
};

inline Tracked call_tracked(const std::string& name, kestrune::dispatch::json args,
                            std::chrono::seconds limit = std::chrono::seconds(30)) {
  struct Shared {
    std::mutex mutex;
    Tracked tracked;
    std::promise<void> answered;
  };
  auto shared = std::make_shared<Shared>();
  auto answer = [shared](bool resolved, kestrune::dispatch::json v) {
    std::lock_guard lock(shared->mutex);
    shared->tracked.answer = {resolved, std::move(v)};
    shared->tracked.reports_before_answer = shared->tracked.reports.size();
    shared->answered.set_value();
  };
  auto done = shared->answered.get_future();
  kestrune::dispatch::dispatch_command(
      name, std::move(args),
      {[answer](kestrune::dispatch::json v) { answer(true, std::move(v)); },
       [answer](kestrune::dispatch::json v) { answer(false, std::move(v)); }, nullptr,
       [shared](const kestrune::job_progress::Report& report) {
         std::lock_guard lock(shared->mutex);
         shared->tracked.reports.push_back(report);
       }},
      catalogue_of_calls());
  if (done.wait_for(limit) != std::future_status::ready) {
    return {{false, "no answer within the time limit"}, {}, 0};
  }
  std::lock_guard lock(shared->mutex);
  return shared->tracked;
}

// A synchronous command's answer as a transport sends it: resolved or not, and the JSON text.
inline std::pair<bool, std::string> call_text(const std::string& name,
                                              kestrune::dispatch::json args) {
  std::pair<bool, std::string> out;
  kestrune::dispatch::dispatch_command(name, std::move(args),
                                       {[&](kestrune::dispatch::json v) {
                                          out = {true, kestrune::dispatch::to_text(v)};
                                        },
                                        [&](kestrune::dispatch::json v) {
                                          out = {false, kestrune::dispatch::to_text(v)};
                                        }},
                                       catalogue_of_calls());
  return out;
}

// A synchronous command's answer as a transport with a block sink gets it: the blocks, then
// whether it resolved and the text it resolved or rejected with ("" once the blocks were the
// answer).
struct Streamed {
  std::vector<std::string> blocks;
  bool resolved = false;
  bool streamed = false;  // resolved with the blocks as its whole answer
  std::string text;
  std::string joined() const {
    std::string out;
    for (const auto& b : blocks) out += b;
    return out;
  }
};

inline Streamed call_streamed(const std::string& name, kestrune::dispatch::json args) {
  Streamed out;
  kestrune::dispatch::dispatch_command(name, std::move(args),
                                       {[&](kestrune::dispatch::json v) {
                                          out.resolved = true;
                                          out.streamed = kestrune::dispatch::is_streamed_json(v);
                                          if (!out.streamed)
                                            out.text = kestrune::dispatch::to_text(v);
                                        },
                                        [&](kestrune::dispatch::json v) {
                                          out.text =
                                              v.is_string() ? v.get<std::string>() : v.dump();
                                        },
                                        [&](std::string_view block) {
                                          out.blocks.emplace_back(block);
                                          return true;
                                        }},
                                       catalogue_of_calls());
  return out;
}

// The same, with the arguments given as JSON text.
inline Answered call(const std::string& name, const std::string& args_text) {
  auto args = kestrune::parse_json(args_text);
  if (!args) return {false, "bad test JSON: " + args.error()};
  return call(name, std::move(*args));
}

// Both written as literals: the arguments are JSON text.
inline Answered call(const char* name, const char* args_text) {
  return call(std::string(name), std::string(args_text));
}

}  // namespace testing_support
