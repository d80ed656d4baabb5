#include "dispatch/dispatch.hpp"

namespace dispatch {

bool is_command(const std::string&) { return false; }

void dispatch_command(const std::string& name, json, Answer answer) {
  answer.reject("command " + name + " not found");
}

}  // namespace dispatch
