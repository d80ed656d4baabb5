// Developer tool: prepares the database as the application does and, given a command name,
// runs it once through the dispatcher (a command that never reads the catalogue leaves it
// unprepared). The answer is the last line of standard output; a
// rejection goes to standard error with exit status 1.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>

#include "app/setup.hpp"
#include "core/json_text.hpp"
#include "core/stalled_write.hpp"
#include "db/connection.hpp"
#include "dispatch/answer_text.hpp"
#include "dispatch/dispatch.hpp"
#include "models/list_room.hpp"

using namespace kestrune;

namespace {

struct Reply {
  bool resolved;
  dispatch::json value;
};

// Stored texts may hold bytes that are not UTF-8; they are printed replaced, as the window
// shows them, instead of ending the tool.
std::string printable(const dispatch::json& value) {
  return dispatch::to_text(value);
}

// A long list's blocks go out as they are written, after whatever the command printed first.
// A reader that stops taking them cuts the list, which ends its read of the catalogue.
bool write_to_standard_output(std::string_view block) {
  std::cout.flush();
  return kestrune::write_unless_stalled(STDOUT_FILENO, block);
}

int run_command(const std::string& name, const std::string& args_text) {
  auto args = kestrune::parse_json(args_text);
  if (!args) {
    std::cerr << "invalid JSON arguments: " << args.error() << std::endl;
    return 2;
  }
  std::promise<Reply> reply;
  auto answered = reply.get_future();
  // Either function is called once; the shared promise is kept alive by both.
  auto shared = std::make_shared<std::promise<Reply>>(std::move(reply));
  dispatch::dispatch_command(name, std::move(*args),
                             {[shared](dispatch::json v) {
                                shared->set_value({true, std::move(v)});
                              },
                              [shared](dispatch::json v) {
                                shared->set_value({false, std::move(v)});
                              },
                              write_to_standard_output});
  Reply result = answered.get();
  if (result.resolved) {
    if (!dispatch::is_streamed_json(result.value)) dispatch::print_text(std::cout, result.value);
    std::cout << std::endl;
    return 0;
  }
  std::cout.flush();
  std::cerr << (result.value.is_string() ? result.value.get<std::string>()
                                         : printable(result.value))
            << std::endl;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  models::reserve_huge_page_heap(models::kHugePageHeapBytes);
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: kestrune-invoke --migrate | COMMAND [JSON]\n";
    return 2;
  }
  // A command that never reads the catalogue starts without opening (or migrating) it.
  const bool migrate_only = std::strcmp(argv[1], "--migrate") == 0;
  auto ready = migrate_only || dispatch::uses_catalogue(argv[1])
                   ? app::setup_app()
                   : app::setup_app_without_catalogue();
  if (!ready) {
    std::cerr << ready.error() << std::endl;
    return 1;
  }
  if (migrate_only) {
    db::close_kept_connections();
    return 0;
  }
  int status = run_command(argv[1], argc == 3 ? argv[2] : "{}");
  std::cout.flush();
  // The last connection to close folds the write-ahead log back into the catalogue file.
  db::close_kept_connections();
  // Workers of other tasks may still run; nothing is waited for.
  std::_Exit(status);
}
