// Drives the desktop window the way a page would be reached by navigation: opens each path of
// the app's origin given on the command line in the real window, waits for the page's own
// scripts, then asks that page to write a file through the bridge and prints the answer as
// "<path> <answer>". After the given paths it opens the app's page and does the same, so a
// working bridge shows beside every refusal. Files land in the data directory given first.
//
// With --right-clicks it opens the app's page instead, places a plain box, a link and a text
// field on it, and right-clicks each in that order as the mouse would. Every menu the window
// lets the web view show is printed as "menu", "editable" or "other", and "<action>=<label>" for
// each item, separated by tabs, and is not
// shown; after the text field's click it prints "done". Clicks are handled in order, so a
// place that printed nothing before "done" was offered no menu.
//
// With "--script FILE" after the data directory, each given path runs that file's script
// instead (the body of an async function, whose answer is printed), and the app's page is not
// opened after them: a test drives the app's own screens that way.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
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

// The places right-clicked, in order, and the script that puts them on the page (fixed, above
// the page's own content, at the points clicked).
constexpr std::array<std::pair<int, int>, 3> kRightClicked = {{{60, 40}, {60, 100}, {60, 160}}};
constexpr const char* kPlaceTargets = R"(
  const place = (element, top) => {
    element.style.cssText = `position:fixed;left:20px;top:${top}px;width:200px;height:40px;` +
        "z-index:2147483647;background:#eee;margin:0;box-sizing:border-box";
    document.body.append(element);
  };
  const box = document.createElement("div");
  box.textContent = "plain";
  place(box, 20);
  const link = document.createElement("a");
  link.href = "/index.html";
  link.textContent = "link";
  place(link, 80);
  const field = document.createElement("input");
  field.value = "chữ";
  place(field, 140);
  return "placed";)";

struct RightClicks {
  WebKitWebView* view = nullptr;
  bool loaded = false;
  size_t next = 0;  // the next place of kRightClicked to click
};

void send_button(WebKitWebView* view, GdkEventType type, int x, int y) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  event->button.button = 3;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Right-clicks the next place; the web view takes one click's menu at a time, so the clicks are
// spaced out.
gboolean right_click_next(gpointer data) {
  auto& clicks = *static_cast<RightClicks*>(data);
  if (clicks.next == kRightClicked.size()) return G_SOURCE_REMOVE;
  auto [x, y] = kRightClicked[clicks.next++];
  send_button(clicks.view, GDK_BUTTON_PRESS, x, y);
  send_button(clicks.view, GDK_BUTTON_RELEASE, x, y);
  return G_SOURCE_CONTINUE;
}

void on_targets_placed(GObject* view, GAsyncResult* result, gpointer data) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value) g_object_unref(value);
  g_timeout_add(500, right_click_next, data);
}

gboolean place_targets(gpointer data) {
  auto& clicks = *static_cast<RightClicks*>(data);
  webkit_web_view_call_async_javascript_function(clicks.view, kPlaceTargets, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_targets_placed, &clicks);
  return G_SOURCE_REMOVE;
}

void on_right_click_page_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& clicks = *static_cast<RightClicks*>(data);
  if (event != WEBKIT_LOAD_FINISHED || clicks.loaded) return;
  clicks.loaded = true;
  // Time for the page's own scripts to draw the screen the boxes are placed over.
  g_timeout_add(1500, place_targets, &clicks);
}

// Connected after the window's own handler: it runs only for a menu the window let through.
gboolean on_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                 gpointer) {
  bool editable = webkit_hit_test_result_context_is_editable(hit);
  std::cout << "menu\t" << (editable ? "editable" : "other");
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_is_separator(entry)) continue;
    // The label is only readable through the item's GTK action, an API WebKit keeps for GTK 3.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAction* action = webkit_context_menu_item_get_action(entry);
    const char* label = action ? gtk_action_get_label(action) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::cout << "\t" << webkit_context_menu_item_get_stock_action(entry) << "="
              << (label ? label : "");
  }
  std::cout << std::endl;
  if (editable) {
    std::cout << "done" << std::endl;
    // Closed once the web view has finished with this menu.
    g_idle_add(
        [](gpointer toplevel) -> gboolean {
          gtk_widget_destroy(GTK_WIDGET(toplevel));
          return G_SOURCE_REMOVE;
        },
        gtk_widget_get_toplevel(GTK_WIDGET(view)));
  }
  return TRUE;  // never shown: no one is there to close it
}

int right_clicks(shell::desktop::Window& window) {
  RightClicks clicks;
  clicks.view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window.gtk_window())));
  g_signal_connect(clicks.view, "load-changed", G_CALLBACK(on_right_click_page_loaded), &clicks);
  g_signal_connect(clicks.view, "context-menu", G_CALLBACK(on_menu), nullptr);
  g_timeout_add_seconds(
      60, [](gpointer) -> gboolean { std::_Exit(3); }, nullptr);
  window.run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool clicking = argc > 1 && std::string(argv[1]) == "--right-clicks";
  int data_arg = clicking ? 2 : 1;
  if (argc <= data_arg || !gtk_init_check(&argc, &argv)) {
    std::cerr << "usage: window-probe [--right-clicks] DATA_DIR [--script FILE] [PATH...] "
                 "(needs a display)"
              << std::endl;
    return 2;
  }
  Probe probe;
  int first_path = data_arg + 1;
  if (argc > data_arg + 2 && std::string(argv[data_arg + 1]) == "--script") {
    std::ifstream in(argv[data_arg + 2]);
    std::stringstream text;
    text << in.rdbuf();
    probe.script = text.str();
    if (probe.script.empty()) {
      std::cerr << "window-probe: no script in " << argv[data_arg + 2] << std::endl;
      return 2;
    }
    first_path = data_arg + 3;
  }
  std::filesystem::path data_dir = argv[data_arg];
  shell::SettingsStore store(data_dir / shell::kSettingsFileName);
  shell::MemorySecretStore secrets;
  shell::desktop::FileDialogs dialogs;
  shell::RecordingRunner runner;
  shell::ShellServices services{&store, &secrets, &dialogs, &runner, data_dir, {}, {}};
  shell::desktop::Window window(services);
  if (clicking) return right_clicks(window);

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
