// Finding a command by name and running it by its mode.
#include "dispatch/dispatch.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "db/connection.hpp"
#include "dispatch/pool.hpp"
#include "dispatch/rows.hpp"

namespace kestrune::dispatch {

// Built once, on first use, and constant afterwards, so pointers and references to its rows stay
// good for the rest of the run. The index and the queued tasks depend on that.
const std::vector<CommandRow>& command_table() {
  static const std::vector<CommandRow> table = [] {
    std::vector<CommandRow> rows;
    auto append = [&rows](std::vector<CommandRow> area) {
      for (auto& row : area) rows.push_back(std::move(row));
    };
    append(products_commands());
    append(import_processes_commands());
    append(metadata_commands());
    append(settings_commands());
    append(design_import_commands());
    append(images_commands());
    append(mockups_commands());
    append(ai_commands());
    append(publishing_commands());
    return rows;
  }();
  return table;
}

namespace {

const std::unordered_map<std::string, const CommandRow*>& index_by_name() {
  static const auto index = [] {
    std::unordered_map<std::string, const CommandRow*> map;
    // `emplace` keeps the first row if a name occurs twice.
    for (const auto& row : command_table()) map.emplace(row.name, &row);
    return map;
  }();
  return index;
}

// Declared early because `deliver_list` hands a failure with nothing sent back to it.
void deliver(const Answer& answer, Outcome outcome);

// Writes the list, through the transport's block sink when it gives one.
void deliver_list(const Answer& answer, const models::StreamedList& list) {
  models::JsonWriter w;
  if (answer.blocks) {
    w.send_blocks_to(answer.blocks, kBlockBytes);
  } else {
    w.start_written_list();
  }
  // `write` reports a failure by returning it; an empty result means the list was written in full.
  auto failure = list.write(w);
  // The last, partly filled block leaves only with this flush. If it cannot be sent, the call must
  // not resolve, so the refusal is turned into a failure like any other.
  if (!failure && !w.flush()) {
    std::string gone(models::kReaderGone);
    failure = models::ListFailure{false, gone, gone};
  }
  if (!failure) {
    // With a block sink the text has already gone, so only the marker is sent; otherwise the whole
    // text goes as one value.
    answer.resolve(answer.blocks ? streamed_json() : written_json(w.take()));
  } else if (w.sent_any()) {
    answer.reject(std::move(failure->cause));  // part of the text has gone: it cannot be taken back
  } else {
    // Nothing has left yet, so the failure's own answer can stand, and it may even be a resolved
    // one. The outcome has no list, so `deliver` does not come back here.
    deliver(answer, {failure->resolved, std::move(failure->value), std::nullopt});
  }
}

void deliver(const Answer& answer, Outcome outcome) {
  if (outcome.list) return deliver_list(answer, *outcome.list);
  if (outcome.resolved) {
    answer.resolve(std::move(outcome.value));
  } else {
    answer.reject(std::move(outcome.value));
  }
}

// For serial commands only: `at` throws for a name without a strand. Calls of one command share a
// strand, while different commands have separate ones.
Strand& strand_for(const std::string& name) {
  // One strand per serial command, made before any worker can ask for it.
  static const auto strands = [] {
    std::unordered_map<std::string, std::unique_ptr<Strand>> map;
    for (const auto& row : command_table()) {
      if (row.mode == Mode::serial) map.emplace(row.name, std::make_unique<Strand>());
    }
    return map;
  }();
  return *strands.at(name);
}

}  // namespace

bool is_command(const std::string& name) {
  return index_by_name().contains(name);
}

bool uses_catalogue(const std::string& name) {
  auto found = index_by_name().find(name);
  // A missing name has to be tested first, since there is no row to ask.
  return found == index_by_name().end() || found->second->uses_catalogue;
}

void dispatch_command(const std::string& name, json args, Answer answer) {
  dispatch_command(name, std::move(args), std::move(answer), db::configured_location());
}

void dispatch_command(const std::string& name, json args, Answer answer, db::Location where) {
  auto found = index_by_name().find(name);
  if (found == index_by_name().end()) {
    // An unknown name is answered at once on the calling thread, and no task is made.
    answer.reject("command " + name + " not found");
    return;
  }
  const CommandRow& row = *found->second;
  // The task may run after this function has returned, so it owns its arguments, answer and
  // location. The row is held by reference, as the table never changes.
  auto task = [&row, args = std::move(args), answer = std::move(answer), where = std::move(where)] {
    // The inner lambda ends the life of `listening` before the answer is delivered, so the
    // progress sink covers the command's run and not its delivery.
    Outcome outcome = [&] {
      job_progress::SinkScope listening(answer.progress);
      return row.run(args, where);
    }();
    deliver(answer, std::move(outcome));
  };
  switch (row.mode) {
    // Both modes run on the caller's thread, so the answer is given before this function returns.
    // For a streamed list that includes reading all of it.
    case Mode::sync:
    case Mode::stub:
      task();
      return;
    case Mode::async:
      ElasticPool::instance().submit(std::move(task));
      return;
    case Mode::serial:
      strand_for(row.name).submit(std::move(task));
      return;
  }
}

}  // namespace kestrune::dispatch
