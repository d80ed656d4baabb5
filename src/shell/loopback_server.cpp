#include "shell/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/stalled_write.hpp"
#include "net/status_text.hpp"

namespace kestrune::shell {

using kestrune::Error;

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

using Clock = std::chrono::steady_clock;

// recv() that gives up at `deadline` (-1 with ETIMEDOUT).
ssize_t receive(int fd, char* buffer, size_t size, Clock::time_point deadline) {
  while (true) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    pollfd wait{fd, POLLIN, 0};
    int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 60'000)));
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) continue;
    ssize_t n = ::recv(fd, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// A request whose header block is read; the body is still on the socket.
struct Incoming {
  HttpRequest request;
  size_t content_length = 0;
  std::string received_body;  // what came with the header block
};

// Reads the request line and headers before `deadline`. Nullopt with `error_status` to answer,
// or 0 when the peer closed, fell silent or is too slow: such a peer gets no answer.
std::optional<Incoming> read_head(int fd, Clock::time_point deadline, int& error_status) {
  std::string buffer;
  size_t header_end = std::string::npos;
  char chunk[65536];
  error_status = 0;
  while (header_end == std::string::npos) {
    if (buffer.size() > kMaxHeaderBytes) {
      error_status = 431;
      return std::nullopt;
    }
    ssize_t n = receive(fd, chunk, sizeof chunk, deadline);
    if (n <= 0) return std::nullopt;
    // A block end split across two reads is found by looking back three bytes.
    size_t from = buffer.size() < 3 ? 0 : buffer.size() - 3;
    buffer.append(chunk, static_cast<size_t>(n));
    header_end = buffer.find("\r\n\r\n", from);
  }
  Incoming incoming;
  HttpRequest& request = incoming.request;
  std::string_view head(buffer.data(), header_end);
  size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  size_t sp1 = line.find(' ');
  size_t sp2 = line.rfind(' ');
  error_status = 400;
  if (sp1 == std::string_view::npos || sp2 <= sp1) return std::nullopt;
  request.method = std::string(line.substr(0, sp1));
  request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  size_t q = request.target.find('?');
  request.path = request.target.substr(0, q);
  if (q != std::string::npos) request.query = request.target.substr(q + 1);

  std::string_view rest = line_end == std::string_view::npos ? "" : head.substr(line_end + 2);
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
    size_t colon = field.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string name(trim(field.substr(0, colon)));
    std::string value(trim(field.substr(colon + 1)));
    if (iequals(name, "Content-Length")) {
      try {
        incoming.content_length = std::stoull(value);
      } catch (...) {
        return std::nullopt;
      }
    }
    if (iequals(name, "Transfer-Encoding")) {
      error_status = 501;  // no client of ours sends chunked bodies
      return std::nullopt;
    }
    request.headers.emplace_back(std::move(name), std::move(value));
  }
  if (incoming.content_length > kMaxBodyBytes) {
    error_status = 413;
    return std::nullopt;
  }
  incoming.received_body = buffer.substr(header_end + 4);
  return incoming;
}

// Reads the rest of the body before `deadline`; false when the peer went away, fell silent or
// was too slow first.
bool read_body(int fd, Incoming& incoming, Clock::time_point deadline) {
  std::string& body = incoming.request.body;
  body = std::move(incoming.received_body);
  char chunk[65536];
  while (body.size() < incoming.content_length) {
    ssize_t n = receive(fd, chunk, sizeof chunk, deadline);
    if (n <= 0) return false;
    body.append(chunk, static_cast<size_t>(n));
  }
  body.resize(incoming.content_length);
  return true;
}

// Sends the pieces as one message (one segment where they fit), whatever the socket takes at a
// time. A peer that takes no byte for kStalledReaderLimit is given up: a streamed body holds a
// read of the catalogue open while it is sent.
bool send_pieces(int fd, std::initializer_list<std::string_view> pieces) {
  std::vector<iovec> parts;
  for (auto piece : pieces)
    if (!piece.empty()) parts.push_back({const_cast<char*>(piece.data()), piece.size()});
  size_t first = 0;
  while (first < parts.size()) {
    msghdr message{};
    message.msg_iov = parts.data() + first;
    message.msg_iovlen = parts.size() - first;
    ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        kestrune::wait_writable(fd, kestrune::kStalledReaderLimit))
      continue;
    if (n <= 0) return false;
    for (auto left = static_cast<size_t>(n); left > 0;) {
      size_t taken = std::min(left, parts[first].iov_len);
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + taken;
      parts[first].iov_len -= taken;
      left -= taken;
      if (parts[first].iov_len == 0) ++first;
    }
  }
  return true;
}

// One piece of a chunked body; an empty piece is not sent (it would end the body).
bool send_chunk(int fd, std::string_view piece) {
  if (piece.empty()) return true;
  char size[24];
  auto end = std::to_chars(size, size + sizeof size, piece.size(), 16).ptr;
  return send_pieces(
      fd, {std::string_view(size, static_cast<size_t>(end - size)), "\r\n", piece, "\r\n"});
}

void write_response(int fd, const HttpResponse& response) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     std::string(net::http::status_text(response.status)) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  if (response.stream) {
    head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    bool complete = send_all(fd, head) &&
                    response.stream([fd](std::string_view piece) { return send_chunk(fd, piece); });
    if (complete) send_all(fd, "0\r\n\r\n");
  } else {
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (send_all(fd, head)) send_all(fd, response.body);
  }
  ::shutdown(fd, SHUT_WR);
}

// Answers a request whose body was left unread. Closing a socket with unread input resets the
// connection, which can destroy the answer before the peer reads it; so what the peer still
// sends is read and dropped for a moment, or until it closes its side.
void answer_unread(int fd, const HttpResponse& response) {
  write_response(fd, response);
  auto until = Clock::now() + std::chrono::seconds(1);
  char chunk[65536];
  while (receive(fd, chunk, sizeof chunk, until) > 0) {
  }
}

// Whatever the request's code throws becomes a 500 answer.
template <class F>
auto guarded(F&& answer) -> decltype(answer()) {
  try {
    return answer();
  } catch (...) {
    return HttpResponse{500, {}, "internal error"};
  }
}

void serve_connection(int fd, const HttpHandler& handler, const HeaderCheck& check,
                      ClientDeadlines deadlines) {
  int error_status = 0;
  auto incoming = read_head(fd, Clock::now() + deadlines.header, error_status);
  if (!incoming) {
    if (error_status != 0)
      answer_unread(fd, {error_status, {}, std::string(net::http::status_text(error_status))});
    return;
  }
  if (check) {
    if (auto early = guarded([&] { return check(incoming->request); })) {
      if (!early->drop) answer_unread(fd, *early);
      return;
    }
  }
  if (!read_body(fd, *incoming, Clock::now() + deadlines.body)) return;
  HttpResponse response = guarded([&] { return handler(incoming->request); });
  if (!response.drop) write_response(fd, response);
}

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (iequals(n, name)) return v;
  return std::nullopt;
}

kestrune::Result<std::unique_ptr<LoopbackServer>> LoopbackServer::listen(uint16_t port,
                                                                         HttpHandler handler,
                                                                         int bind_wait_ms,
                                                                         HeaderCheck check) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return Error{std::string("socket: ") + std::strerror(errno)};
  int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bind_wait_ms);
  while (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EADDRINUSE || std::chrono::steady_clock::now() >= deadline)
      return Error{"bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno)};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (::listen(fd.get(), 128) != 0) return Error{std::string("listen: ") + std::strerror(errno)};
  socklen_t length = sizeof address;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(fd), ntohs(address.sin_port),
                                                            std::move(handler), std::move(check)));
}

void LoopbackServer::run() {
  while (true) {
    // A connection is taken from the listen queue only when a slot is free; the rest wait.
    free_slots_.acquire();
    int client = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      free_slots_.release();
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        if (errno != EINTR && errno != ECONNABORTED)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      return;
    }
    try {
      std::thread([fd = UniqueFd(client), this]() mutable {
        serve_connection(fd.get(), handler_, check_, deadlines_);
        fd.reset();
        free_slots_.release();
      }).detach();
    } catch (const std::system_error&) {
      free_slots_.release();  // no thread: the connection is closed unanswered
    }
  }
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? "" : query.substr(amp + 1);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string name = percent_decode(part.substr(0, eq), true);
    std::string value =
        eq == std::string_view::npos ? "" : percent_decode(part.substr(eq + 1), true);
    out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

}  // namespace kestrune::shell
