/*
 * Starts programs and talks to them through files, HTTP, raw TCP and X11. A child is spawned with
 * its input on a pipe and its output in files, and tests then poll it with a time limit. The HTTP
 * helper makes one libcurl request per call and gathers the reply through two callbacks, while a
 * raw connection keeps its socket and closed state between calls. The window helpers search a
 * named X display by title, which can be the display a private server reported at start.
 * Destructors stop the processes, so an object must outlive the use of what it started.
 */
#include "process/support.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

extern char** environ;

namespace process_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string bin(const std::string& name) {
  return std::string(KESTRUNE_BIN_DIR) + "/" + name;
}

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Copies this process's environment and lets each extra entry replace the variable of that name.
// An entry must contain '=': the prefix up to and including it is what is matched, so "PATH=x"
// replaces PATH but leaves PATH_EXTRA alone.
std::vector<std::string> merged_env(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& kv : extra) {
    auto name = kv.substr(0, kv.find('=') + 1);
    std::erase_if(env, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    if (kv.back() != '=') env.push_back(kv);  // "NAME=" removes the variable
  }
  return env;
}

}  // namespace

Child::Child(std::vector<std::string> argv, std::vector<std::string> extra_env, fs::path cwd) {
  char pattern[] = "/tmp/kestrune-child-XXXXXX";
  io_dir_ = ::mkdtemp(pattern);
  int fds[2];
  ::pipe2(fds, O_CLOEXEC);
  stdin_fd_ = fds[1];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 0 does not carry the close-on-exec flag, so the child keeps it while
  // both original pipe ends vanish at exec. If the child kept the write end, close_stdin() could
  // not give it an end of file.
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // A file does not block the child as a full, unread pipe would, and it can be read again while
  // the child runs.
  posix_spawn_file_actions_addopen(&actions, 1, (io_dir_ / "out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (io_dir_ / "err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  auto env = merged_env(extra_env);
  std::vector<char*> envp;
  // These pointers lead into the strings of env, so env must be complete before the first is taken
  // and stay unchanged until the spawn.
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (auto& s : argv) args.push_back(s.data());
  args.push_back(nullptr);
  // With pid_ at -1, started() is false, wait() gives up at once and the destructor kills nothing.
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
}

Child::~Child() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so it
  // must not be signalled.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    wait(5s);
  }
  close_stdin();
  std::error_code ec;
  fs::remove_all(io_dir_, ec);
}

void Child::close_stdin() {
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  stdin_fd_ = -1;
}

// Keeps the result, because a child can be reaped only once. The child is checked before the
// deadline, so a limit of 0 ms still makes one check, which running() relies on. Exit code 3 gives
// 3; death by SIGKILL gives 128 + 9 = 137.
std::optional<int> Child::wait(std::chrono::milliseconds limit) {
  if (status_) return status_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

bool Child::running() {
  return pid_ > 0 && !wait(0ms);
}

std::string Child::out() const {
  return slurp(io_dir_ / "out");
}
std::string Child::err() const {
  return slurp(io_dir_ / "err");
}

bool Child::wait_for_output(const std::string& text, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (out().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

namespace {

// libcurl may deliver the body in several pieces, so each is appended. A return value other than
// the size given would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Takes one header line per call: "Content-Type: text/html" is stored as content-type with the
// value text/html. A line without a colon, such as "HTTP/1.1 200 OK", is skipped, and a repeated
// name keeps its last value.
size_t collect_header(char* data, size_t size, size_t count, void* target) {
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
  }
  return size * count;
}

}  // namespace

HttpAnswer http(const std::string& method, const std::string& url,
                const std::vector<std::string>& headers, const std::string& body, long timeout_ms) {
  HttpAnswer answer;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> owned(list, curl_slist_free_all);
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  // Bypasses proxies named in the environment, which could otherwise divert loopback requests.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  // Keeps libcurl from using signals for time-outs, which matters when tests make requests from
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer.headers);
  if (method == "POST" || method == "PUT") {
    // libcurl does not copy this body, so it must live until the request is done. The explicit
    // size lets it contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  CURLcode rc = curl_easy_perform(h);
  // On failure status stays 0 even if a status line had arrived, while the headers and the part of
  // the body received so far are kept.
  if (rc != CURLE_OK) {
    answer.error = curl_easy_strerror(rc);
    return answer;
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

bool wait_until_answering(const std::string& url, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // An error status such as 401 or 404 also counts as an answer; only a failed transfer leaves 0.
  while (http("GET", url, {}, {}, 500).status == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

RawConnection::RawConnection(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    close();
}

RawConnection::~RawConnection() {
  close();
}

void RawConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RawConnection::send(const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into a failed call instead of a SIGPIPE that would end the test program.
    ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string RawConnection::receive(std::chrono::milliseconds limit) {
  std::string received;
  auto deadline = std::chrono::steady_clock::now() + limit;
  char chunk[65536];
  while (!peer_closed_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{fd_, POLLIN, 0};
    // The time left is held at 0 or above because poll() takes a negative time-out as "wait
    // forever".
    if (::poll(&wait, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) break;
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    // Zero is an orderly close and a negative value an error such as a reset; both count as
    // closed, and later calls then return at once with nothing.
    if (n <= 0) {
      peer_closed_ = true;
    } else {
      received.append(chunk, static_cast<size_t>(n));
    }
  }
  return received;
}

bool RawConnection::closed_by_peer(std::chrono::milliseconds limit) {
  receive(limit);
  return peer_closed_;
}

Display::Display() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  // Xvfb picks a free display itself and writes its number to this descriptor, so the pipe is made
  // without close-on-exec.
  std::string fd_text = std::to_string(fds[1]);
  std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", fd_text, "-screen", "0",
                                   "1400x900x24",   "-nolisten",  "tcp"};
  std::vector<char*> args;
  for (auto& s : argv) args.push_back(s.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  // The parent's write end is closed by now, so a server that dies gives an end of file here
  // instead of the full 10 second wait. The bytes "99" and a newline become the name ":99".
  while (pid_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  ::close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

Display::~Display() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

namespace {

// Visits every window under the root; stops when `visit` answers true.
bool find_window(::Display* x, Window start, const std::string& title, Window& found) {
  char* name = nullptr;
  if (XFetchName(x, start, &name) && name) {
    bool match = title == name;
    XFree(name);
    if (match) {
      found = start;
      return true;
    }
  }
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, start, &root, &parent, &children, &count)) return false;
  bool hit = false;
  for (unsigned i = 0; i < count && !hit; ++i) hit = find_window(x, children[i], title, found);
  if (children) XFree(children);
  return hit;
}

bool with_window(const std::string& display, const std::string& title,
                 const std::function<void(::Display*, Window)>& action) {
  std::unique_ptr<::Display, int (*)(::Display*)> x(XOpenDisplay(display.c_str()), XCloseDisplay);
  if (!x) return false;
  Window window = 0;
  if (!find_window(x.get(), DefaultRootWindow(x.get()), title, window)) return false;
  action(x.get(), window);
  XFlush(x.get());
  return true;
}

}  // namespace

bool window_exists(const std::string& display, const std::string& title) {
  return with_window(display, title, [](::Display*, Window) {});
}

bool close_window(const std::string& display, const std::string& title) {
  return with_window(display, title, [](::Display* x, Window window) {
    // This is the WM_DELETE_WINDOW message of the window manager protocol. Sent with an empty
    // event mask, it goes to the client that created the window. It is a request, so a true result
    // means it was sent, not that the window has closed.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
  });
}

}  // namespace process_tests
