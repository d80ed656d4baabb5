#pragma once
// A stand-in for an outside HTTP service on 127.0.0.1: it answers every request with the reply
// it was given last (or what its responder makes of the request) and keeps each request it
// received.

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shell/loopback_server.hpp"

namespace testing_support {

class FakeService {
 public:
  using Responder =
      std::function<kestrune::shell::HttpResponse(const kestrune::shell::HttpRequest&)>;

  explicit FakeService(kestrune::shell::HttpResponse reply = {})
      : state_(std::make_shared<State>()) {
    state_->reply = std::move(reply);
    start();
  }
  // Answers each request with what `responder` makes of it.
  explicit FakeService(Responder responder) : state_(std::make_shared<State>()) {
    state_->responder = std::move(responder);
    start();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  uint16_t port() const { return port_; }

  void answer(int status, std::string body) {
    std::lock_guard guard(state_->lock);
    state_->reply = kestrune::shell::HttpResponse{
        status, {{"Content-Type", "application/json"}}, std::move(body)};
  }

  std::vector<kestrune::shell::HttpRequest> received() const {
    std::lock_guard guard(state_->lock);
    return state_->received;
  }
  void forget() {
    std::lock_guard guard(state_->lock);
    state_->received.clear();
  }

 private:
  struct State {
    std::mutex lock;
    kestrune::shell::HttpResponse reply;
    Responder responder;
    std::vector<kestrune::shell::HttpRequest> received;
  };

  void start() {
    auto server = kestrune::shell::LoopbackServer::listen(
        0, [state = state_](const kestrune::shell::HttpRequest& r) {
          std::lock_guard guard(state->lock);
          state->received.push_back(r);
          return state->responder ? state->responder(r) : state->reply;
        });
    if (!server) throw std::runtime_error(server.error());
    port_ = (*server)->port();
    // A test's stand-in never drops a slow client: on a busy machine a large upload can take
    // longer than the application's own servers allow, and the test has its own deadline.
    (*server)->set_deadlines({std::chrono::seconds(600), std::chrono::seconds(600)});
    // The server accepts until the test program ends; the thread owns it.
    std::thread([s = std::move(*server)] { s->run(); }).detach();
  }
  std::shared_ptr<State> state_;
  uint16_t port_ = 0;
};

}  // namespace testing_support
