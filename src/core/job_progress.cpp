/*
 * Keeps one sink per thread for a job to copy when it starts, and counts the job's files under a
 * mutex, sending running totals to that copy.
 */
#include "core/job_progress.hpp"

#include <utility>

namespace kestrune::job_progress {
namespace {

thread_local Sink this_thread_sink;

}  // namespace

const Sink& current_sink() {
  return this_thread_sink;
}

// Holds on to the sink it replaces, so nested scopes unwind to the outer one.
SinkScope::SinkScope(Sink sink) : previous_(std::exchange(this_thread_sink, std::move(sink))) {}

SinkScope::~SinkScope() {
  this_thread_sink = std::move(previous_);
}

Tracker::Tracker(Sink sink) : sink_(std::move(sink)) {}

Tracker::~Tracker() {
  finish();
}

void Tracker::found(size_t count) {
  std::lock_guard lock(mutex_);
  report_.found = count;
  send_locked();
}

void Tracker::working_on(std::string name) {
  std::lock_guard lock(mutex_);
  report_.current = std::move(name);
  send_locked();
}

// Sends nothing itself; the new counts travel with the next report.
void Tracker::succeeded() {
  std::lock_guard lock(mutex_);
  ++report_.done;
  ++report_.succeeded;
}

void Tracker::failed() {
  std::lock_guard lock(mutex_);
  ++report_.done;
  ++report_.failed;
}

void Tracker::finish() {
  std::lock_guard lock(mutex_);
  if (report_.finished) return;
  report_.finished = true;
  report_.current.clear();
  send_locked();
}

// Needs mutex_ held, so a sink must not call back into its tracker.
void Tracker::send_locked() {
  if (!sink_) return;
  try {
    sink_(report_);
  } catch (...) {  // a listener that fails must not stop the job it listens to
  }
}

}  // namespace kestrune::job_progress
