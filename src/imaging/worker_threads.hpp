#pragma once
// Image and file work runs on threads of its own, not on the dispatcher's pool: a long resize
// must not hold back other commands, and its threads end when the work does.

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrune::imaging {

// The processors this process may run on: fewer than the machine has when it is pinned to some
// (taskset, a container's CPU set), where more threads would only take turns.
inline size_t usable_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return size_t(CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs `worker` on up to one thread per core (never more than `items`), the calling thread
// being one of them, and returns when all have returned. Workers share out the items
// themselves, typically through an atomic counter. An exception of a worker (an allocation
// that failed) is rethrown on the calling thread once all have ended.
template <class Worker>
void run_workers(size_t items, Worker&& worker) {
  size_t count = std::clamp<size_t>(items, 1, usable_cores());
  std::mutex guard;
  std::exception_ptr failure;
  auto guarded = [&] {
    try {
      worker();
    } catch (...) {
      std::lock_guard lock(guard);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(count - 1);
    for (size_t i = 1; i < count; ++i) threads.emplace_back(guarded);
    guarded();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kestrune::imaging
