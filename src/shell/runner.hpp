#pragma once
// The allow-listed programs the page may run, with fixed arguments: the kill entry (ends every
// upload server of ours) and the upload server program.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell/unique_fd.hpp"

namespace kestrune::shell {

using ordered_json = nlohmann::ordered_json;

enum class RunnerEntry { kill_servers, server };

inline constexpr const char* kKillEntryName = "pkill";
inline constexpr const char* kServerEntryName = "bin/api/kestrune-upload";

// The entry a name stands for; nullopt for every name that is not allowed here (on Linux
// "taskkill" is not).
std::optional<RunnerEntry> runner_entry(const std::string& name);

class Runner {
 public:
  using Resolve = std::function<void(ordered_json)>;
  using Reject = std::function<void(std::string)>;
  virtual ~Runner() = default;
  // Answers {"code", "signal"} once the program has ended, or the reason it could not start.
  virtual void execute(const std::string& name, Resolve resolve, Reject reject) = 0;
};

// Calls `done` with the wait status once `pid` has ended, without blocking the caller.
using ChildWaiter = std::function<void(pid_t pid, std::function<void(int wait_status)> done)>;

// Waits on a thread of its own (for hosts without a GLib main loop).
ChildWaiter thread_child_waiter();

// Runs the real programs. The kill entry ends the upload servers beside this executable (the
// same narrowed kill as at exit): code 0 when at least one was ended, 1 when none was found.
// A server it starts gets a stdin pipe held until that server ends.
class SystemRunner final : public Runner {
 public:
  SystemRunner(std::filesystem::path server_program, ChildWaiter waiter)
      : server_program_(std::move(server_program)), waiter_(std::move(waiter)) {}
  void execute(const std::string& name, Resolve resolve, Reject reject) override;

 private:
  std::filesystem::path server_program_;
  ChildWaiter waiter_;
  std::mutex mutex_;
  std::map<pid_t, UniqueFd> held_pipes_;
};

// Records the calls instead of running anything (the test host's default).
class RecordingRunner final : public Runner {
 public:
  void execute(const std::string& name, Resolve resolve, Reject reject) override;
  ordered_json calls();  // [{name, args}]

 private:
  std::mutex mutex_;
  ordered_json calls_ = ordered_json::array();
};

ordered_json exit_report(int wait_status);

}  // namespace kestrune::shell
