#pragma once
// Starting and ending the upload server program, and other child-process chores of the shell.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "shell/unique_fd.hpp"

namespace kestrune::shell {

inline constexpr const char* kUploadServerName = "kestrune-upload";

// The directory of the running executable.
kestrune::Result<std::filesystem::path> executable_dir();

// A child whose standard input is a pipe we hold: it reads end of file only once we are gone
// (or drop `stdin_pipe`).
struct HeldChild {
  pid_t pid = -1;
  UniqueFd stdin_pipe;
};

// Starts `program` with no arguments in a process group of its own, standard input a held pipe
// (our end close-on-exec, so other children never keep it open) and its output discarded. The
// error is the system's description.
kestrune::Result<HeldChild> spawn_held(const std::filesystem::path& program);

// Sends SIGKILL to every process of this user whose executable is `program` (a trailing
// " (deleted)" of /proc/PID/exe ignored), never to this process, and waits briefly until they
// are gone so the port they held is free again. Answers how many were killed, or an error when
// the process table cannot be read. Command lines are never consulted: a process merely named
// like the server survives.
kestrune::Result<int> kill_program_instances(const std::filesystem::path& program);

// Replaces PATH with the one the user's login shell reports. The shell runs in its own session
// with no terminal, standard input from /dev/null and standard error discarded, and is ended
// after `timeout_ms`. Any failure leaves PATH as it was.
void import_login_shell_path(int timeout_ms = 5000);

}  // namespace kestrune::shell
