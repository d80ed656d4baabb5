#pragma once
// Helpers for tests that run the programs: children with a held standard input, a small HTTP
// client, a private X display and the window-close a user would do.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace process_tests {

// The stand-in upload server listens on this fixed port.
inline const std::string kUploadServerBase = "http://127.0.0.1:59978";

std::string bin(const std::string& name);

// A running program. Standard input is a pipe held by the test (closing it is the "parent
// went away" signal); standard output and error are collected in files.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> extra_env = {},
        std::filesystem::path cwd = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  void close_stdin();
  // Waits for the end; the exit code, 128+signal, or nullopt after the time-out.
  std::optional<int> wait(std::chrono::milliseconds limit);
  bool running();
  std::string out() const;
  std::string err() const;
  // Waits until standard output contains `text`; false after the time-out.
  bool wait_for_output(const std::string& text, std::chrono::milliseconds limit) const;

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  std::optional<int> status_;
  std::filesystem::path io_dir_;
};

struct HttpAnswer {
  long status = 0;  // 0: no connection or time-out
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string error;
};

HttpAnswer http(const std::string& method, const std::string& url,
                const std::vector<std::string>& headers = {}, const std::string& body = {},
                long timeout_ms = 5000);

// Polls `url` until it answers at all.
bool wait_until_answering(const std::string& url, std::chrono::milliseconds limit);

// A bare TCP connection to 127.0.0.1, for requests an HTTP library would not send and for
// clients that stay silent.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends all of `data`; false once the peer is gone.
  bool send(const std::string& data);
  // What arrives until the peer closes or `limit` passes.
  std::string receive(std::chrono::milliseconds limit);
  // True when the peer has closed the connection within `limit`; anything it sent is dropped.
  bool closed_by_peer(std::chrono::milliseconds limit);
  void close();

 private:
  int fd_ = -1;
  bool peer_closed_ = false;
};

// A private X server for one test.
class Display {
 public:
  Display();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  const std::string& name() const { return name_; }  // ":N", empty when it did not start

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Asks the top-level window titled `title` to close, as a window manager does when the user
// clicks the close button. False when no such window exists.
bool close_window(const std::string& display, const std::string& title);
bool window_exists(const std::string& display, const std::string& title);

}  // namespace process_tests
