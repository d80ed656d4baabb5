#pragma once
// How far a long job over a folder's files has come, told as it works to whoever started it.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace kestrune::job_progress {

struct Report {
  size_t found = 0;      // files the job works through
  size_t done = 0;       // files finished so far, well or not
  size_t succeeded = 0;  // of those done
  size_t failed = 0;     // of those done
  std::string current;   // the file at hand; empty before the first and once finished
  bool finished = false;
};

// Gets each report in order. Called on the job's threads; it must not block for long.
using Sink = std::function<void(const Report&)>;

// The sink of the command running on this thread: the dispatcher sets it for the length of a
// call whose caller listens, and a job takes it when it starts. Empty when nobody listens.
const Sink& current_sink();

// Sets the current sink on this thread until it goes out of scope.
class SinkScope {
 public:
  explicit SinkScope(Sink sink);
  ~SinkScope();
  SinkScope(const SinkScope&) = delete;
  SinkScope& operator=(const SinkScope&) = delete;

 private:
  Sink previous_;
};

// Counts a job's files and reports every step. The last report, with `finished` set, goes once:
// from `finish()` or, for a job that stops early, when this goes out of scope. Safe to share
// between the job's threads; reports leave in the order their steps were counted.
class Tracker {
 public:
  explicit Tracker(Sink sink = current_sink());
  ~Tracker();
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  void found(size_t count);
  void working_on(std::string name);
  void succeeded();
  void failed();
  void finish();

 private:
  void send_locked();

  std::mutex mutex_;
  Sink sink_;
  Report report_;
};

}  // namespace kestrune::job_progress
