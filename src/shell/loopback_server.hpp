#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1, one thread per connection and one request per
// connection. The stand-in upload server and the test host use it; it accepts request targets
// far longer than common libraries do (the upload calls carry whole listings in the query).
// A client gets kHeaderDeadline to send its header block and then kBodyDeadline for its body,
// and is dropped when one of them passes; at most kMaxConnections are served at once, and
// further ones wait in the listen queue until one ends.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "shell/unique_fd.hpp"

namespace kestrune::shell {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // target before "?", still percent-encoded
  std::string query;   // target after "?", still percent-encoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Close the connection without answering (a scripted network fault).
  bool drop = false;
  // When set, the body is sent as it is made (chunked) instead of `body`. It gets a function that
  // sends one piece (false once the peer has gone) and returns whether the body is complete;
  // an incomplete body is cut off without its last chunk, so the peer sees it fail.
  std::function<bool(const std::function<bool(std::string_view)>& send)> stream = nullptr;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// Looks at a request whose headers are in but whose body is not read yet (`body` is empty). An
// answer here is sent at once and the body is never read; nullopt goes on to read it.
using HeaderCheck = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

inline constexpr std::chrono::seconds kHeaderDeadline{10};
inline constexpr std::chrono::seconds kBodyDeadline{10};
inline constexpr std::ptrdiff_t kMaxConnections = 64;

// How long a client may take to send its header block, and then its body.
struct ClientDeadlines {
  std::chrono::seconds header = kHeaderDeadline;
  std::chrono::seconds body = kBodyDeadline;
};

class LoopbackServer {
 public:
  // Binds 127.0.0.1:port (0 picks a free port), retrying for `bind_wait_ms` while the address
  // is still held by a process that is going away.
  static kestrune::Result<std::unique_ptr<LoopbackServer>> listen(uint16_t port,
                                                                  HttpHandler handler,
                                                                  int bind_wait_ms = 0,
                                                                  HeaderCheck check = {});
  uint16_t port() const { return port_; }
  // Set before run(): a test's stand-in that takes large bodies on a busy machine waits longer.
  void set_deadlines(ClientDeadlines deadlines) { deadlines_ = deadlines; }
  // Accepts connections until the process ends; each is served on a detached thread.
  void run();

 private:
  LoopbackServer(UniqueFd fd, uint16_t port, HttpHandler handler, HeaderCheck check)
      : fd_(std::move(fd)), port_(port), handler_(std::move(handler)), check_(std::move(check)) {}
  UniqueFd fd_;
  uint16_t port_;
  HttpHandler handler_;
  HeaderCheck check_;
  ClientDeadlines deadlines_;
  std::counting_semaphore<kMaxConnections> free_slots_{kMaxConnections};
};

// Longest header block (request line included) the server reads.
inline constexpr size_t kMaxHeaderBytes = 4 * 1024 * 1024;
inline constexpr size_t kMaxBodyBytes = 256 * 1024 * 1024;

std::string percent_decode(std::string_view text, bool plus_is_space);
// Decodes "a=1&b=2" into ordered pairs.
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query);

}  // namespace kestrune::shell
