#pragma once
// Workers for asynchronous commands. Upload runs and AI calls can block a worker for hours, so
// the pool grows whenever every worker is busy: a short command never waits behind long ones.
// Workers are detached; at exit the process ends with them.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kestrune::dispatch {

class ElasticPool {
 public:
  static ElasticPool& instance();
  void submit(std::function<void()> task);

 private:
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  size_t workers_ = 0;
  size_t idle_ = 0;
};

// Runs its tasks one at a time, in the order they were submitted, on the pool.
class Strand {
 public:
  void submit(std::function<void()> task);

 private:
  void drain();

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;
};

}  // namespace kestrune::dispatch
