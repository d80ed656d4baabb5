/*
 * Starts child processes with posix_spawn and ends them by signal, reading /proc to learn which
 * program a process runs and whether it is gone. spawn_held gives the child one end of a pipe as
 * standard input and returns the other to the caller. import_login_shell_path runs the user's
 * shell once, picks PATH out of its output between two markers and puts it into this process's
 * environment. Both spawns share the wrappers for file actions and attributes, and the signal
 * reset.
 */
#include "shell/processes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "core/deleter.hpp"
#include "core/text.hpp"

extern char** environ;

namespace kestrune::shell {

using kestrune::Error;
namespace fs = std::filesystem;

namespace {

// Ties the file actions to a scope, so that early returns release them too. Copying is deleted
// because two owners would destroy the same object.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

struct SpawnAttr {
  posix_spawnattr_t attr;
  SpawnAttr() { posix_spawnattr_init(&attr); }
  ~SpawnAttr() { posix_spawnattr_destroy(&attr); }
  SpawnAttr(const SpawnAttr&) = delete;
  SpawnAttr& operator=(const SpawnAttr&) = delete;
};

// Children start with default signal handling and nothing blocked, whatever GTK or the test
// framework did to ours.
void reset_signals(SpawnAttr& attr, short extra_flags) {
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr.attr, &all);
  posix_spawnattr_setsigmask(&attr.attr, &none);
  posix_spawnattr_setflags(
      &attr.attr, static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags));
}

// readlink writes no terminating NUL, so the count it returns sets the length. A target longer
// than 4096 bytes comes back cut, and a failure gives an empty string.
std::string read_link(const std::string& path) {
  std::string buffer(4096, '\0');
  ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
  if (n < 0) return {};
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

// True once the process has exited (gone, or a zombie that holds no resources any more).
// Read with plain system calls: the process may be reaped between the open and the read, and
// that read fails with ESRCH, which a stream would turn into an exception.
bool has_exited(pid_t pid) {
  UniqueFd stat(::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!stat) return true;
  char buffer[1024];  // the state is near the start; the line is never cut before it
  ssize_t n = ::read(stat.get(), buffer, sizeof buffer);
  if (n <= 0) return true;
  std::string content(buffer, static_cast<size_t>(n));
  // The command name stands in parentheses and may itself hold spaces or a ')', so the last ')' is
  // the one to count from. In "42 (a) b) S 1" the state S is two characters after it.
  size_t paren = content.rfind(')');
  return paren == std::string::npos || paren + 2 >= content.size() || content[paren + 2] == 'Z' ||
         content[paren + 2] == 'X';
}

}  // namespace

kestrune::Result<fs::path> executable_dir() {
  std::string self = read_link("/proc/self/exe");
  if (self.empty())
    return Error{std::string("cannot read /proc/self/exe: ") + std::strerror(errno)};
  return fs::path(self).parent_path();
}

kestrune::Result<HeldChild> spawn_held(const fs::path& program) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error{std::strerror(errno)};
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);

  FileActions files;
  // The copy on descriptor 0 survives exec, while the pipe's original descriptors are
  // close-on-exec. The child therefore holds no write end of its own, which would keep it from
  // ever seeing end of file.
  posix_spawn_file_actions_adddup2(&files.actions, read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  SpawnAttr attr;
  // Group 0 means a new group whose id is the child's own pid.
  posix_spawnattr_setpgroup(&attr.attr, 0);
  reset_signals(attr, POSIX_SPAWN_SETPGROUP);

  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &files.actions, &attr.attr, argv, environ);
  // posix_spawn returns its error number, so rc is described here and not errno.
  if (rc != 0) return Error{std::strerror(rc)};
  return HeldChild{pid, std::move(write_end)};
}

kestrune::Result<int> kill_program_instances(const fs::path& program) {
  std::error_code ec;
  // /proc reports an executable with its links resolved, so the resolved path is compared as well
  // as the one given. If resolving fails this is empty, and an empty exe is skipped below before
  // it could match.
  fs::path canonical = fs::weakly_canonical(program, ec);
  kestrune::Unique<DIR, &::closedir> proc(::opendir("/proc"));
  if (!proc) return Error{std::string("cannot read /proc: ") + std::strerror(errno)};
  const uid_t me = ::geteuid();
  const pid_t self = ::getpid();
  const std::string deleted = " (deleted)";
  std::vector<pid_t> killed;
  while (dirent* entry = ::readdir(proc.get())) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Names such as "self" or "meminfo" leave strtol short of the end and are skipped; what
    // remains are process ids.
    if (*end != '\0' || pid <= 0 || pid == self) continue;
    std::string base = std::string("/proc/") + entry->d_name;
    struct stat info {};
    if (::stat(base.c_str(), &info) != 0 || info.st_uid != me) continue;
    std::string exe = read_link(base + "/exe");
    // A server still running from a file that was since removed or replaced carries this suffix
    // and would otherwise not match.
    if (exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    if (exe.empty() || (exe != program.string() && exe != canonical.string())) continue;
    if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) killed.push_back(static_cast<pid_t>(pid));
  }
  // The one second is shared by all the killed processes, not given to each. When it runs out, the
  // count is returned all the same.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (pid_t pid : killed) {
    while (!has_exited(pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return static_cast<int>(killed.size());
}

namespace {

std::string login_shell() {
  // An empty value counts as unset, both in the environment and in the user database.
  if (const char* shell = std::getenv("SHELL"); shell && *shell) return shell;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_shell && *pw->pw_shell)
    return pw->pw_shell;
  return "/bin/sh";
}

// Reads the child's output until it closes it or the deadline passes.
std::string read_until(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string out;
  char buffer[4096];
  while (true) {
    // Worked out anew each round, so that output arriving in pieces or an interrupted poll cannot
    // stretch the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    // Bounds the memory a talkative start-up file can take: reading stops once past 1 MiB, by at
    // most one buffer.
    if (out.size() > (1u << 20)) break;
  }
  return out;
}

}  // namespace

void import_login_shell_path(int timeout_ms) {
  // Start-up files may print text of their own; the markers tell PATH apart from it.
  const std::string begin = "__KESTRUNE_PATH_BEGIN__";
  const std::string end = "__KESTRUNE_PATH_END__";
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);

  FileActions files;
  posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files.actions, write_end.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  SpawnAttr attr;
  // A session of its own: no controlling terminal for an interactive shell to wait on, and one
  // process group to end with everything the shell's start-up files started.
  reset_signals(attr, POSIX_SPAWN_SETSID);

  std::string shell = login_shell();
  std::string flags = "-ilc";
  std::string script = "printf '%s%s%s' '" + begin + "' \"$PATH\" '" + end + "'";
  char* argv[] = {shell.data(), flags.data(), script.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, shell.c_str(), &files.actions, &attr.attr, argv, environ) != 0) return;
  // While our copy of the write end is open, the read below cannot see end of file and would last
  // until the deadline even after the shell has ended.
  write_end.reset();

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string out = read_until(read_end.get(), deadline);
  ::kill(-pid, SIGKILL);  // whatever is left of the shell's session
  // Collects the shell so that it does not stay as a zombie, trying again when a signal interrupts
  // the wait.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  // From "hi", the begin marker, "/usr/bin:/bin", the end marker and "bye", only "/usr/bin:/bin"
  // is kept. A missing marker, as after a timeout, leaves PATH alone.
  size_t from = out.rfind(begin);
  size_t to = out.rfind(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return;
  std::string path = out.substr(from + begin.size(), to - from - begin.size());
  if (path.empty() || path.find('\n') != std::string::npos || !kestrune::is_valid_utf8(path))
    return;
  ::setenv("PATH", path.c_str(), 1);
}

}  // namespace kestrune::shell
