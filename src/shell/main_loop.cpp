/*
 * Hands work to the default GLib main context and turns child exits into callbacks there. Both
 * functions move the std::function to the heap and pass its raw pointer through GLib as user data;
 * the destroy notify deletes it once GLib is finished with the source.
 */
#include "shell/main_loop.hpp"

#include <glib.h>

#include <memory>

namespace kestrune::shell {

namespace {

// GLib callbacks own a heap-held std::function through their user data and destroy notify.
using Task = std::function<void()>;
using Ended = std::function<void(int)>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  // Makes the task one-shot: a source that asked to continue would run it again.
  return G_SOURCE_REMOVE;
}

}  // namespace

void post_to_main_loop(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT, run_task, owned.release(),
      [](gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); });
}

ChildWaiter glib_child_waiter() {
  return [](pid_t pid, std::function<void(int)> done) {
    auto owned = std::make_unique<Ended>(std::move(done));
    g_child_watch_add_full(
        G_PRIORITY_DEFAULT, pid,
        [](GPid child, gint status, gpointer data) {
          (*static_cast<Ended*>(data))(status);
          g_spawn_close_pid(child);
        },
        owned.release(), [](gpointer data) { std::unique_ptr<Ended>(static_cast<Ended*>(data)); });
  };
}

}  // namespace kestrune::shell
