#pragma once
// The desktop's GLib main loop as the home of answers: work done elsewhere is handed back to it,
// and program ends are noticed there instead of blocking in waitpid.

#include <functional>

#include "shell/runner.hpp"

namespace kestrune::shell {

// Runs `task` on the default GLib main context (at once when already on its thread).
void post_to_main_loop(std::function<void()> task);

// Waits for children through GLib child watches on the default main context.
ChildWaiter glib_child_waiter();

}  // namespace kestrune::shell
