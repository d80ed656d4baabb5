#pragma once
// The one entry point through which every transport (desktop bridge, test host, command-line
// runner) runs a named command.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "core/job_progress.hpp"
#include "db/sqlite.hpp"
#include "models/json_writer.hpp"

namespace kestrune::dispatch {

using json = nlohmann::ordered_json;

// The means to answer one call, exactly once. Either function may be called from a worker
// thread; a transport that must answer on its own thread hands the value over itself.
//
// A list that is written as it is read (the product searches) goes to `blocks` when the transport
// gives one: its JSON text in blocks of kBlockBytes or so, in order, and then `resolve` with
// `streamed_json()`. Should the list fail after a block has gone, the call rejects with the
// failure's value, and the transport cuts its answer short. Without `blocks`, or when the list
// fails before its first block, the call answers as any other: the whole list as one written
// value, or what its failure answers.
//
// A long job over a folder's files tells `progress`, when given, how far it has come while it
// runs; its last report (finished) goes before the answer.
struct Answer {
  std::function<void(json)> resolve;
  std::function<void(json)> reject;
  models::BlockSink blocks = nullptr;
  job_progress::Sink progress = nullptr;
};

// Size of the blocks a streamed list is sent in.
inline constexpr size_t kBlockBytes = size_t{256} << 10;

// Finds the command by exact name, decodes its arguments and runs it: synchronous commands
// answer before this returns, asynchronous ones answer later from a worker thread. A command
// that touches the catalogue opens one connection to `where`, on first use.
void dispatch_command(const std::string& name, json args, Answer answer, db::Location where);
// The same on the catalogue DATABASE_URL names when the call arrives.
void dispatch_command(const std::string& name, json args, Answer answer);

// Whether `name` is one of the application's commands.
bool is_command(const std::string& name);

// Whether the command `name` may open the catalogue; true for a name that is no command, so that
// a runner prepares the catalogue before refusing it as it always did.
bool uses_catalogue(const std::string& name);

}  // namespace kestrune::dispatch
