// Drives the desktop window the way a page would be reached by navigation: opens each path of
// the app's origin given on the command line in the real window, waits for the page's own
// scripts, then asks that page to write a file through the bridge and prints the answer as
// "<path> <answer>". After the given paths it opens the app's page and does the same, so a
// working bridge shows beside every refusal. Files land in the data directory given first.
// With "--script FILE" after the data directory, each given path runs that file's script
// instead (the body of an async function, whose answer is printed), and the app's page is not
// opened after them: a test drives the app's own screens that way.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/bridge.hpp"
#include "shell/gtk/desktop.hpp"
#include "shell/runner.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_store.hpp"

using namespace kestrune;

namespace {

constexpr const char* kAppPage = "/index.html";

// The page's attempt: a file named after the step, written through the bridge.
constexpr const char* kWriteThroughBridge = R"(
  try {
    const answer = await window.webkit.messageHandlers.kestrune.postMessage(
        {cmd: "plugin:fs|write_file", args: {name: name, data_base64: "aGk="}});
    return typeof answer === "string" ? answer : JSON.stringify(answer);
  } catch (e) {
    return "refused: " + e;
  })";

struct Probe {
  WebKitWebView* view = nullptr;
  std::vector<std::string> paths;  // the last one is the app's page, unless a script runs
  std::string script;              // run instead of the write, when given
  size_t step = 0;
  bool waiting_for_load = false;
};

void open_step(Probe& probe);

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto& probe = *static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  std::string answer = "no answer";
  if (value) {
    char* text = jsc_value_to_string(value);
    answer = text ? text : "";
    g_free(text);
    g_object_unref(value);
  } else if (error) {
    answer = std::string("not run: ") + error->message;
    g_error_free(error);
  }
  std::cout << probe.paths[probe.step] << " " << answer << std::endl;
  ++probe.step;
  open_step(probe);
}

gboolean try_the_bridge(gpointer data) {
  auto& probe = *static_cast<Probe*>(data);
  if (!probe.script.empty()) {
    webkit_web_view_call_async_javascript_function(probe.view, probe.script.c_str(), -1, nullptr,
                                                   nullptr, nullptr, nullptr, on_answer, &probe);
    return G_SOURCE_REMOVE;
  }
  std::string name = "step-" + std::to_string(probe.step) + ".txt";
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", name.c_str());
  webkit_web_view_call_async_javascript_function(probe.view, kWriteThroughBridge, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, on_answer, &probe);
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& probe = *static_cast<Probe*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !probe.waiting_for_load) return;
  probe.waiting_for_load = false;
  // Time for the page's own scripts to run and be answered.
  g_timeout_add(1500, try_the_bridge, &probe);
}

void open_step(Probe& probe) {
  if (probe.step == probe.paths.size())
    return gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(probe.view)));
  probe.waiting_for_load = true;
  std::string uri = std::string(shell::desktop::kOrigin) + probe.paths[probe.step];
  webkit_web_view_load_uri(probe.view, uri.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !gtk_init_check(&argc, &argv)) {
    std::cerr << "usage: window-probe DATA_DIR [--script FILE] [PATH...] (needs a display)"
              << std::endl;
    return 2;
  }
  Probe probe;
  int first_path = 2;
  if (argc > 3 && std::string(argv[2]) == "--script") {
    std::ifstream in(argv[3]);
    std::stringstream text;
    text << in.rdbuf();
    probe.script = text.str();
    if (probe.script.empty()) {
      std::cerr << "window-probe: no script in " << argv[3] << std::endl;
      return 2;
    }
    first_path = 4;
  }
  std::filesystem::path data_dir = argv[1];
  shell::SettingsStore store(data_dir / shell::kSettingsFileName);
  shell::MemorySecretStore secrets;
  shell::desktop::FileDialogs dialogs;
  shell::RecordingRunner runner;
  shell::ShellServices services{&store, &secrets, &dialogs, &runner, data_dir, {}};
  shell::desktop::Window window(services);

  probe.view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window.gtk_window())));
  for (int i = first_path; i < argc; ++i) probe.paths.push_back(argv[i]);
  if (probe.script.empty()) probe.paths.push_back(kAppPage);
  g_signal_connect(probe.view, "load-changed", G_CALLBACK(on_load_changed), &probe);
  g_timeout_add_seconds(
      60, [](gpointer) -> gboolean { std::_Exit(3); }, nullptr);
  open_step(probe);
  window.run();
  return 0;
}
