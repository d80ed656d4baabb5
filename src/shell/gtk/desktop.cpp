#include "shell/gtk/desktop.hpp"

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/console.hpp"
#include "core/deleter.hpp"
#include "dispatch/answer_text.hpp"
#include "shell/assets.hpp"
#include "shell/main_loop.hpp"
#include "shell/message_catalog.hpp"

namespace kestrune::shell::desktop {

namespace {

template <class T>
using GObjectPtr = kestrune::Unique<T, &g_object_unref>;
using GCharPtr = kestrune::Unique<char, &g_free>;

std::string request_path(const std::string& uri) {
  std::string origin = std::string(kOrigin);
  if (!uri.starts_with(origin + "/")) return {};
  std::string path = uri.substr(origin.size());
  return path.substr(0, path.find_first_of("?#"));
}

std::string request_query(const std::string& uri) {
  std::string query = uri.substr(0, uri.find('#'));
  size_t mark = query.find('?');
  return mark == std::string::npos ? std::string() : query.substr(mark + 1);
}

void finish_scheme_request(WebKitURISchemeRequest* request, ServedFile file) {
  auto body = std::make_unique<std::string>(std::move(file.body));
  const char* data = body->data();
  size_t size = body->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      data, size, [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); },
      body.release());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(file.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), file.mime.c_str());
  if (!file.headers.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : file.headers)
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Local files are read, and thumbnails made, away from the main loop: a page showing a
// hundred print-size designs would otherwise hold the window still until every one is done.
// The request is finished, and released, back on the main loop.
void serve_local_file_request(WebKitURISchemeRequest* request, std::string path,
                              std::string query) {
  g_object_ref(request);
  auto serve = [request, path = std::move(path), query = std::move(query)]() {
    ServedFile file = serve_app_path(path, false, query);
    post_to_main_loop([request, file = std::move(file)]() mutable {
      finish_scheme_request(request, std::move(file));
      g_object_unref(request);
    });
  };
  try {
    std::thread(serve).detach();
  } catch (const std::system_error&) {
    serve();  // no thread to be had: served here, late but served
  }
}

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string path = request_path(uri);
  if (path.empty())
    return finish_scheme_request(request, ServedFile{404, "text/plain", "not found", false, {}});
  if (is_local_file_path(path))
    return serve_local_file_request(request, std::move(path), request_query(uri));
  finish_scheme_request(request, serve_app_path(path, false));
}

// Display adapters of virtual machines and stand-in kernel drivers: a render node of theirs
// has no 3D engine behind it (or a slow emulated one), and GL there runs on the CPU.
constexpr std::string_view kVirtualAdapters[] = {
    "virtio_gpu",  "vmwgfx",    "qxl",        "bochs-drm", "bochs", "cirrus",
    "cirrus-qemu", "vboxvideo", "hyperv_drm", "simpledrm", "vkms"};

bool is_virtual_adapter(const std::filesystem::path& node) {
  std::error_code ec;
  auto driver = std::filesystem::read_symlink(
      std::filesystem::path("/sys/class/drm") / node.filename() / "device" / "driver", ec);
  if (ec) return false;
  std::string name = driver.filename().string();
  return std::ranges::find(kVirtualAdapters, name) != std::end(kVirtualAdapters);
}

// Whether a render node of a real graphics card can be opened by this user.
bool has_hardware_gpu() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->path().filename().string().starts_with("renderD")) continue;
    if (is_virtual_adapter(it->path())) continue;
    if (::access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

// How the page is drawn. Without a graphics card (a virtual machine, a remote desktop, a
// virtual display) WebKit's accelerated path still composites through GL, which Mesa then runs
// on the CPU: on such machines a folder of designs repainted 5-16 s late that way, and
// 0.5-2.7 s late with acceleration off, where WebKit paints with its own CPU renderer. So
// acceleration is switched off when no usable render node of a real card is found, and WebKit
// keeps its own choice otherwise. KESTRUNE_HARDWARE_ACCELERATION ("always", "never",
// "default") overrides the guess either way, for a machine where it is wrong.
void choose_rendering(WebKitSettings* settings) {
  const char* forced = std::getenv("KESTRUNE_HARDWARE_ACCELERATION");
  std::string_view choice = forced ? forced : "";
  if (choice == "always") {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  } else if (choice == "never" || (choice != "default" && !has_hardware_gpu())) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

// The editing actions a text field's menu keeps, in their order, each with the label GTK's own
// catalogue knows it by (in the context "Stock label").
struct EditingAction {
  WebKitContextMenuAction action;
  const char* stock_label;
};
constexpr EditingAction kEditingActions[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "Cu_t"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "_Copy"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "_Paste"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "_Delete"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Select _All"},
};

// GTK's Vietnamese catalogue, read once; it translates nothing where it is not installed.
const MessageCatalog& vietnamese_gtk_catalog() {
  static const MessageCatalog catalog = [] {
    // GTK binds its domain to its own locale folder when it starts.
    const char* bound = bindtextdomain("gtk30", nullptr);
    std::filesystem::path dir = bound ? bound : "/usr/share/locale";
    return MessageCatalog::read(dir / "vi" / "LC_MESSAGES" / "gtk30.mo");
  }();
  return catalog;
}

// A text field's menu: its editing actions only, labelled in Vietnamese like the page where
// the system has the translation (WebKit's own catalogue lacks them), else as WebKit labels them.
// An action WebKit left out (Cut in a read-only field) stays out.
void keep_editing_actions(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> offered;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next)
    offered.push_back(
        webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  webkit_context_menu_remove_all(menu);
  for (const EditingAction& editing : kEditingActions) {
    if (std::ranges::find(offered, editing.action) == offered.end()) continue;
    if (editing.action == WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL &&
        webkit_context_menu_get_n_items(menu) > 0)
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    std::optional<std::string> label =
        vietnamese_gtk_catalog().translate(editing.stock_label, "Stock label");
    webkit_context_menu_append(
        menu, label ? webkit_context_menu_item_new_from_stock_action_with_label(editing.action,
                                                                                label->c_str())
                    : webkit_context_menu_item_new_from_stock_action(editing.action));
  }
}

// For benchmarks and tests of the window only: KESTRUNE_TEST_SCRIPT names a script file that the
// page runs before its own, and the page's console messages are then printed (WebKit writes
// them to standard error), where a benchmark reads the figures its script logs. Users never set
// it, and without it nothing here changes the window.
void add_test_script(WebKitUserContentManager* manager, WebKitSettings* settings) {
  const char* file = std::getenv("KESTRUNE_TEST_SCRIPT");
  if (!file || !*file) return;
  char* text = nullptr;
  if (!g_file_get_contents(file, &text, nullptr, nullptr)) {
    kestrune::print_line(std::string("Cannot read the test script ") + file);
    return;
  }
  GCharPtr source(text);
  WebKitUserScript* script =
      webkit_user_script_new(source.get(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
}

// A reply the page awaits; answered once, on the main loop.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(ordered_json& envelope) {
    // A written list (tens of megabytes at times) is wrapped in its reply where it lies.
    std::string built;
    const char* text = nullptr;
    if (envelope.value("ok", false) && dispatch::is_written_json(envelope["value"])) {
      text = dispatch::wrap_written(envelope["value"], kResolvedReplyOpening,
                                    std::string_view("}\0", 2))  // and the end of the C string
                 .data();
    } else {
      built = to_text(envelope);
      text = built.c_str();
    }
    // The reply goes as its text, which the page's transport reads with JSON.parse: built as a
    // value here, it was read once into this process's script context and then copied member
    // by member to the page's.
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_, text));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

void add_filters(GtkFileChooser* chooser, const ordered_json& args) {
  auto it = args.find("filters");
  if (it == args.end() || !it->is_array()) return;
  for (const auto& item : *it) {
    if (!item.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();  // owned by the chooser once added
    gtk_file_filter_set_name(filter, item.value("name", "").c_str());
    for (const auto& extension : item.value("extensions", ordered_json::array())) {
      if (!extension.is_string()) continue;
      std::string lower = extension.get<std::string>(), upper = lower;
      for (auto& c : lower) c = static_cast<char>(g_ascii_tolower(c));
      for (auto& c : upper) c = static_cast<char>(g_ascii_toupper(c));
      gtk_file_filter_add_pattern(filter, ("*." + lower).c_str());
      gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

struct DialogRun {
  GtkFileChooserNative* native;
  bool multiple;
  Done done;
};

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(data));
  ordered_json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    ordered_json paths = ordered_json::array();
    for (GSList* f = files; f; f = f->next) paths.push_back(static_cast<char*>(f->data));
    g_slist_free_full(files, g_free);
    if (run->multiple)
      answer = paths;
    else if (!paths.empty())
      answer = paths.front();
  }
  g_object_unref(run->native);
  run->done(answer);
}

// The page may name a picker itself; otherwise it gets a title in the interface's language.
std::string dialog_title(const ordered_json& args, const char* fallback) {
  auto title = args.find("title");
  if (title != args.end() && title->is_string() && !title->get_ref<const std::string&>().empty())
    return title->get<std::string>();
  return fallback;
}

void show_dialog(GtkFileChooserNative* native, bool multiple, Done done) {
  auto run = std::make_unique<DialogRun>(DialogRun{native, multiple, std::move(done)});
  g_signal_connect(native, "response", G_CALLBACK(on_dialog_response), run.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

void FileDialogs::open(const ordered_json& args, Done done) {
  bool directory = args.value("directory", false);
  bool multiple = args.value("multiple", false);
  std::string title = dialog_title(args, directory  ? "Chọn thư mục"
                                         : multiple ? "Chọn các tệp"
                                                    : "Chọn tệp");
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent_,
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), multiple);
  if (!directory) add_filters(GTK_FILE_CHOOSER(native), args);
  show_dialog(native, multiple, std::move(done));
}

void FileDialogs::save(const ordered_json& args, Done done) {
  std::string title = dialog_title(args, "Lưu tệp");
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  std::string default_path = args.value("default_path", "");
  if (!default_path.empty()) {
    GCharPtr base(g_path_get_basename(default_path.c_str()));
    if (g_path_is_absolute(default_path.c_str())) {
      GCharPtr dir(g_path_get_dirname(default_path.c_str()));
      gtk_file_chooser_set_current_folder(chooser, dir.get());
    }
    gtk_file_chooser_set_current_name(chooser, base.get());
  }
  add_filters(chooser, args);
  show_dialog(native, false, std::move(done));
}

Window::Window(ShellServices& services) : services_(services) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kScheme, serve_scheme_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), kScheme);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "kestrune",
                                                                         nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::kestrune", G_CALLBACK(on_message),
                   this);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", manager, nullptr));
  choose_rendering(webkit_web_view_get_settings(view_));
  add_test_script(manager, webkit_web_view_get_settings(view_));
  g_object_unref(manager);  // the view holds it
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  // The window lives until the process ends, so an event posted late still finds it.
  services_.send_event = [this](ordered_json event) {
    post_to_main_loop([this, text = to_text(event)] { deliver_event(text); });
  };

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, "main");
  gtk_window_set_role(GTK_WINDOW(window_), "main");
  gtk_window_set_title(GTK_WINDOW(window_), kWindowTitle);
  gtk_window_set_default_size(GTK_WINDOW(window_), kWindowWidth, kWindowHeight);
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
  gtk_window_maximize(GTK_WINDOW(window_));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  webkit_web_view_load_uri(view_, (std::string(kOrigin) + "/index.html").c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

Window::~Window() {
  if (window_) gtk_widget_destroy(window_);
}

void Window::present() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void Window::run() {
  gtk_main();
}

void Window::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->window_ = nullptr;
  window->view_ = nullptr;
  kestrune::print_line("[Event] App closed");
  gtk_main_quit();
}

// The page hears the back end's events as "kestrune:event" on its window, the event as `detail`.
// JSON text is a script expression as it stands.
void Window::deliver_event(const std::string& json_text) {
  if (!view_ || !page_is_ours()) return;
  std::string script =
      "window.dispatchEvent(new CustomEvent('kestrune:event', {detail: " + json_text + "}));";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A local file shown under the app's origin is the user's data, never the app's page.
bool Window::page_is_ours() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  std::string path = uri ? request_path(uri) : std::string();
  return !path.empty() && !is_local_file_path(path);
}

gboolean Window::on_message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (!window->page_is_ours()) {
    webkit_script_message_reply_return_error_message(reply, "not allowed from this page");
    return TRUE;
  }
  // The page sends the request's JSON text; a request sent as a value is written as text.
  GCharPtr text(jsc_value_is_string(value) ? jsc_value_to_string(value)
                                           : jsc_value_to_json(value, 0));
  // WebKit objects may only be released on the main thread, whichever thread drops the last
  // reference to the pending reply.
  auto owned = std::make_unique<PendingReply>(reply, jsc_value_get_context(value));
  std::shared_ptr<PendingReply> pending(owned.release(), [](PendingReply* p) {
    post_to_main_loop([p] { std::unique_ptr<PendingReply> release(p); });
  });
  handle_request_text(window->services_, text ? text.get() : "", [pending](ordered_json envelope) {
    post_to_main_loop(
        [pending, envelope = std::move(envelope)]() mutable { pending->answer(envelope); });
  });
  return TRUE;
}

// The page's own controls are its menus: the web view's (Back, Forward, Stop, Reload, Open Link,
// in English) is offered nowhere, except its editing actions in a text field.
gboolean Window::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                 WebKitHitTestResult* hit, gpointer) {
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  keep_editing_actions(menu);
  return webkit_context_menu_get_n_items(menu) == 0;
}

gboolean Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  bool ours = uri.starts_with(std::string(kOrigin) + "/");
  if (ours && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Outside addresses never load in the app's window; a link the user clicked opens in the
  // system's browser instead.
  webkit_policy_decision_ignore(decision);
  bool web = uri.starts_with("https://") || uri.starts_with("http://");
  if (web && webkit_navigation_action_is_user_gesture(action))
    g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
  return TRUE;
}

}  // namespace kestrune::shell::desktop
