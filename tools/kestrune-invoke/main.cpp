// Developer tool: prepares the database as the application does and, given a command name,
// runs it once through the dispatcher.
#include <cstring>
#include <iostream>

#include "app/setup.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: kestrune-invoke --migrate | COMMAND [JSON]\n";
    return 2;
  }
  auto ready = app::setup_app();
  if (!ready) {
    std::cerr << ready.error() << std::endl;
    return 1;
  }
  if (std::strcmp(argv[1], "--migrate") == 0) return 0;
  std::cerr << "command " << argv[1] << " not found" << std::endl;
  return 1;
}
