#pragma once
// Writes to a pipe or socket whose reader may stop reading: a long answer written as it is read
// holds a read of the catalogue open, so a reader that takes nothing for kStalledReaderLimit
// has its answer cut instead of holding the catalogue for ever.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

namespace kestrune {

inline constexpr std::chrono::seconds kStalledReaderLimit{30};

// Waits until `fd` takes bytes again: false when `limit` passes first or the descriptor fails.
inline bool wait_writable(int fd, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd wait{fd, POLLOUT, 0};
    int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) continue;
    // An error or a closed reader shows in the write that follows.
    return true;
  }
}

// Writes all of `data` to `fd`. False when the reader is gone or took no byte for `idle_limit`
// (the limit starts again whenever some bytes go). A descriptor that would block is switched
// to non-blocking writes for the call and back after it.
inline bool write_unless_stalled(int fd, std::string_view data,
                                 std::chrono::milliseconds idle_limit = kStalledReaderLimit) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool switched =
      flags >= 0 && !(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  bool complete = true;
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_writable(fd, idle_limit))
      continue;
    complete = false;
    break;
  }
  if (switched) ::fcntl(fd, F_SETFL, flags);
  return complete;
}

}  // namespace kestrune
