// Kestrune: start-up and exit around the desktop window's main loop.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/exit_flags.hpp"
#include "app/setup.hpp"
#include "core/console.hpp"
#include "db/connection.hpp"
#include "models/list_room.hpp"
#include "shell/bridge.hpp"
#include "shell/gtk/desktop.hpp"
#include "shell/main_loop.hpp"
#include "shell/processes.hpp"
#include "shell/runner.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_store.hpp"

namespace kestrune {
namespace {

[[noreturn]] void stop(const std::string& text) {
  std::cerr << text << std::endl;
  std::cout.flush();
  std::_Exit(1);
}

// Ends the process now: tasks still running (uploads, AI calls) end with it.
[[noreturn]] void end_process(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::_exit(code);
}

void kill_upload_servers(const std::filesystem::path& server) {
  auto killed = shell::kill_program_instances(server);
  if (killed && *killed > 0)
    kestrune::print_line("Successfully killed kestrune-upload process.");
  else
    kestrune::print_line("Failed to kill kestrune-upload process.");
}

}  // namespace
}  // namespace kestrune

int main(int argc, char** argv) {
  using namespace kestrune;
  models::reserve_huge_page_heap(models::kHugePageHeapBytes);
  shell::import_login_shell_path();
  kestrune::print_line("Kestrune API start");

  auto bin_dir = shell::executable_dir();
  if (!bin_dir)
    stop("[Error] Failed to create `kestrune-upload.exe` binary command: " + bin_dir.error());
  const auto server = *bin_dir / shell::kUploadServerName;
  auto launched = shell::spawn_held(server);
  if (!launched) stop("[Error] spawning api server process.: " + launched.error());

  if (!gtk_init_check(&argc, &argv)) stop("Failed to build the window: cannot open the display");
  // The launch child is never waited on for its result; the watch only reaps it if it ends.
  g_child_watch_add(
      launched->pid, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);

  auto data_dir = kestrune::app_data_dir();
  if (!data_dir) stop(data_dir.error());
  shell::SettingsStore store(*data_dir / shell::kSettingsFileName);
  auto secrets = shell::make_system_secret_store();
  shell::desktop::FileDialogs dialogs;
  shell::SystemRunner runner(server, shell::glib_child_waiter());
  shell::ShellServices services{&store, secrets.get(), &dialogs, &runner, *data_dir, {}, {}};

  shell::desktop::Window window(services);
  dialogs.set_parent(window.gtk_window());
  services.show_window = [&window] { window.present(); };

  // Commands arrive only through the main loop, so none is served before this returns.
  auto ready = app::setup_app();
  if (!ready) stop(ready.error());

  window.run();

  if (auto saved = store.save_if_open(); !saved) kestrune::print_error_line(saved.error());
  kestrune::print_line("[RunEvent] App is quitting");
  kill_upload_servers(server);
  {
    db::Connection catalogue(db::configured_location());
    app::clear_uploading_flags(catalogue);
  }
  // The last connection to close folds the write-ahead log back into the catalogue file.
  db::close_kept_connections();
  end_process(0);
}
