#pragma once
// The one entry point through which every transport (desktop bridge, test host, command-line
// runner) runs a named command.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace dispatch {

using json = nlohmann::ordered_json;

// The means to answer one call, exactly once. Either function may be called from a worker
// thread; a transport that must answer on its own thread hands the value over itself.
struct Answer {
  std::function<void(json)> resolve;
  std::function<void(json)> reject;
};

// Finds the command by exact name, decodes its arguments and runs it: synchronous commands
// answer before this returns, asynchronous ones answer later from a worker thread.
void dispatch_command(const std::string& name, json args, Answer answer);

// Whether `name` is one of the application's commands.
bool is_command(const std::string& name);

}  // namespace dispatch
