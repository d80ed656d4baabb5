#pragma once
// A stand-in service on 127.0.0.1 that writes a reply exactly as given, for replies the
// loopback server would not send: a status line and headers followed by silence, or a body
// without a length. Each connection gets the reply once its request head is in, and is then
// held open, unanswered further, until the server is dropped.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/unique_fd.hpp"

namespace testing_support {

class RawReplyServer {
 public:
  // `head` is written first; then `body_bytes` bytes of filler, in blocks.
  explicit RawReplyServer(std::string head, size_t body_bytes = 0)
      : head_(std::move(head)), body_bytes_(body_bytes) {
    listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int pipe_fds[2];
    if (!listener_ || ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.get(), 8) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(pipe_fds, O_CLOEXEC) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    stop_read_.reset(pipe_fds[0]);
    stop_write_.reset(pipe_fds[1]);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawReplyServer() {
    stop_write_.reset();  // wakes the server thread
    thread_.join();
  }
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  // Waits until `fd` can be read or the server is dropped; false when dropped.
  bool wait_readable(int fd) const {
    pollfd both[2] = {{fd, POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    return ::poll(both, 2, -1) > 0 && !(both[1].revents & (POLLIN | POLLHUP));
  }

  void serve() {
    std::vector<kestrune::UniqueFd> held;
    while (wait_readable(listener_.get())) {
      kestrune::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) continue;
      std::string request;
      char chunk[4096];
      while (request.find("\r\n\r\n") == std::string::npos && wait_readable(client.get())) {
        ssize_t n = ::recv(client.get(), chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, static_cast<size_t>(n));
      }
      if (!send_all(client.get(), head_)) continue;
      const std::string filler(64 * 1024, 'x');
      for (size_t sent = 0; sent < body_bytes_; sent += filler.size()) {
        if (!send_all(client.get(), std::string_view(filler).substr(
                                        0, std::min(filler.size(), body_bytes_ - sent))))
          break;
      }
      held.push_back(std::move(client));
    }
  }

  static bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  std::string head_;
  size_t body_bytes_;
  kestrune::UniqueFd listener_, stop_read_, stop_write_;
  uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
