#pragma once
// The desktop window over GTK 3 and WebKitGTK: the window "main" with the page served from the
// app's own scheme, the script message handler that carries the page's requests, and the
// GTK-bound services (file pickers, child watches, answering on the main loop).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/bridge.hpp"
#include "shell/runner.hpp"

namespace kestrune::shell::desktop {

inline constexpr const char* kScheme = "kestrune";
inline constexpr const char* kOrigin = "kestrune://app";
inline constexpr const char* kWindowTitle = "Kestrune V2.0.0";
inline constexpr int kWindowWidth = 1350;
inline constexpr int kWindowHeight = 780;

class FileDialogs final : public Dialogs {
 public:
  void set_parent(GtkWindow* parent) { parent_ = parent; }
  void open(const ordered_json& args, Done done) override;
  void save(const ordered_json& args, Done done) override;

 private:
  GtkWindow* parent_ = nullptr;
};

class Window {
 public:
  // Builds the window and starts loading index.html; nothing is answered before run().
  explicit Window(ShellServices& services);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  void present();
  // Runs the main loop until the window has been closed.
  void run();

 private:
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult* hit, gpointer);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  bool page_is_ours() const;
  void deliver_event(const std::string& json_text);

  ShellServices& services_;
  GtkWidget* window_ = nullptr;  // owned by GTK once shown; destroyed by closing it
  WebKitWebView* view_ = nullptr;
};

}  // namespace kestrune::shell::desktop
