/*
 * Runs one of two allowed programs by name and reports its end as JSON. SystemRunner either kills
 * the running servers and answers before returning, or spawns a server and leaves the answer to
 * the waiter's callback. That callback may come on another thread, so a mutex guards the held
 * pipes. RecordingRunner only notes the call and answers success.
 */
#include "shell/runner.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <thread>

#include "shell/processes.hpp"

namespace kestrune::shell {

std::optional<RunnerEntry> runner_entry(const std::string& name) {
  if (name == kKillEntryName) return RunnerEntry::kill_servers;
  if (name == kServerEntryName) return RunnerEntry::server;
  return std::nullopt;
}

// An exit with 3 gives code 3 and a null signal; an end by SIGKILL gives a null code and signal 9.
ordered_json exit_report(int wait_status) {
  if (WIFSIGNALED(wait_status)) return {{"code", nullptr}, {"signal", WTERMSIG(wait_status)}};
  return {{"code", WEXITSTATUS(wait_status)}, {"signal", nullptr}};
}

ChildWaiter thread_child_waiter() {
  return [](pid_t pid, std::function<void(int)> done) {
    std::thread([pid, done = std::move(done)] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      done(status);
    }).detach();
  };
}

void SystemRunner::execute(const std::string& name, Resolve resolve, Reject reject) {
  auto entry = runner_entry(name);
  if (!entry) return reject("program not allowed: " + name);
  if (*entry == RunnerEntry::kill_servers) {
    auto killed = kill_program_instances(server_program_);
    if (!killed) return reject(killed.error());
    return resolve({{"code", *killed > 0 ? 0 : 1}, {"signal", nullptr}});
  }
  auto child = spawn_held(server_program_);
  if (!child) return reject("cannot start " + server_program_.string() + ": " + child.error());
  pid_t pid = child->pid;
  {
    std::lock_guard lock(mutex_);
    // Stored before the wait begins, so that the callback of a child that ends at once still finds
    // the pipe to erase.
    held_pipes_[pid] = std::move(child->stdin_pipe);
  }
  waiter_(pid, [this, pid, resolve = std::move(resolve)](int status) {
    {
      // The lock is dropped before resolve runs, so a callback that calls execute again does not
      // deadlock.
      std::lock_guard lock(mutex_);
      held_pipes_.erase(pid);
    }
    resolve(exit_report(status));
  });
}

void RecordingRunner::execute(const std::string& name, Resolve resolve, Reject reject) {
  if (!runner_entry(name)) return reject("program not allowed: " + name);
  {
    std::lock_guard lock(mutex_);
    calls_.push_back({{"name", name}, {"args", ordered_json::array()}});
  }
  resolve({{"code", 0}, {"signal", nullptr}});
}

ordered_json RecordingRunner::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace kestrune::shell
