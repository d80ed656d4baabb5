#include "dispatch/pool.hpp"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "core/console.hpp"

namespace kestrune::dispatch {
namespace {

// Workers beyond one per processor leave after this long without work.
constexpr auto kSpareWorkerIdle = std::chrono::seconds(30);

size_t core_workers() {
  auto n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace

ElasticPool& ElasticPool::instance() {
  // Never destroyed: detached workers may still use it while the process ends.
  static ElasticPool* pool = std::make_unique<ElasticPool>().release();
  return *pool;
}

void ElasticPool::submit(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  tasks_.push_back(std::move(task));
  if (idle_ >= tasks_.size()) {
    ready_.notify_one();
    return;
  }
  ++workers_;
  lock.unlock();
  std::thread([this] { worker_loop(); }).detach();
}

void ElasticPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (tasks_.empty()) {
      ++idle_;
      bool woke = ready_.wait_for(lock, kSpareWorkerIdle, [this] { return !tasks_.empty(); });
      --idle_;
      if (!woke && workers_ > core_workers()) {
        --workers_;
        return;
      }
      if (tasks_.empty()) continue;
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
      // Tasks answer their own failures; nothing may end a worker.
      kestrune::print_error_line("[dispatch] a task failed without answering");
    }
    lock.lock();
  }
}

void Strand::submit(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (running_) return;
  running_ = true;
  ElasticPool::instance().submit([this] { drain(); });
}

void Strand::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        running_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (...) {
      kestrune::print_error_line("[dispatch] a task failed without answering");
    }
  }
}

}  // namespace kestrune::dispatch
