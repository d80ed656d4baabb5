// The desktop bridge's own cost per call, in the real window (WebKitGTK) with the real page:
//   bridge, all at once   the home dashboard's 600 counts (three per folder card, 200 cards)
//                         posted by the page through the script message handler all at once,
//                         as the dashboard's cards send them, until the last reply is read
//   bridge, one by one    the same 600, each sent once the one before has been answered
//   in-process            the same 600 commands through dispatch_command on the main loop
// Each round runs the three once in random order, after the page has loaded and settled;
// medians over the rounds. The page side reads each reply as the page's transport does. The sum of
// the counts is printed as a check that the answers are the same from one build to the next. Needs
// a display (bench/bridge_bench.sh runs it under xvfb-run). Usage: kestrune-bench-bridge
// CATALOGUE.sqlite DATA_DIR [ROUNDS]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/setup.hpp"
#include "dispatch/dispatch.hpp"
#include "shell/bridge.hpp"
#include "shell/gtk/desktop.hpp"
#include "shell/runner.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_store.hpp"

using namespace kestrune;

namespace {

constexpr int kFolders = 200;
constexpr const char* kCounts[] = {"count_products_by_import_progress_id",
                                   "count_uploaded_merch_by_import_progress_id",
                                   "count_uploaded_teepublic_by_import_progress_id"};

// Runs in the page: the counts through the bridge, sent and read as the page's transport does
// (web/src/platform/transport.ts: the request as JSON text or as a value, a reply that is text
// parsed, a value taken as it is). Answers the page's own time in milliseconds,
// the number of refusals and the sum of the counts.
constexpr const char* kPageCalls = R"(
  const handler = window.webkit.messageHandlers.kestrune;
  const read = (raw) => (typeof raw === "string" ? JSON.parse(raw) : raw);
  const post = (request) => handler.postMessage(as_text ? JSON.stringify(request) : request);
  const names = ["count_products_by_import_progress_id",
                 "count_uploaded_merch_by_import_progress_id",
                 "count_uploaded_teepublic_by_import_progress_id"];
  const requests = [];
  for (let folder = 1; folder <= folders; ++folder)
    for (const cmd of names) requests.push({cmd, args: {import_process_id: folder}});
  const start = performance.now();
  let replies = [];
  if (together) {
    replies = await Promise.all(requests.map((r) => post(r).then(read)));
  } else {
    for (const r of requests) replies.push(read(await post(r)));
  }
  const ms = performance.now() - start;
  let refused = 0, sum = 0;
  for (const r of replies) {
    if (r && r.ok === true) sum += r.value; else ++refused;
  }
  return JSON.stringify({ms, refused, sum});)";

enum class Step { together, one_by_one, in_process };

// Whether the page's transport sends its requests as JSON text.
constexpr bool kRequestsAsText = true;

struct Bench {
  WebKitWebView* view = nullptr;
  int rounds = 11;
  int round = 0;
  std::vector<Step> steps;  // what is left of this round, next last
  std::mt19937 shuffle{std::random_device{}()};
  std::vector<double> together_ms, one_by_one_ms, in_process_ms;
  long long page_sum = -1, in_process_sum = -1;
  int refused = 0;
};

void next_step(Bench& bench);

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The 600 counts through dispatch_command; they are synchronous commands, answered before the
// call returns, on the main loop as the bridge runs them.
void run_in_process(Bench& bench) {
  long long sum = 0;
  auto start = std::chrono::steady_clock::now();
  for (int folder = 1; folder <= kFolders; ++folder) {
    for (const char* name : kCounts) {
      dispatch::dispatch_command(
          name, dispatch::json{{"import_process_id", folder}},
          {[&sum](dispatch::json v) { sum += v.is_number() ? v.get<long long>() : 0; },
           [&bench](dispatch::json) { ++bench.refused; }});
    }
  }
  bench.in_process_ms.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  bench.in_process_sum = sum;
}

void finish(Bench& bench) {
  std::cout << std::fixed << std::setprecision(1);
  std::cout << "rounds: " << bench.rounds << ", load after: " << load_average() << "\n";
  std::cout << "600 counts over the bridge, all at once:  " << median(bench.together_ms) << " ms\n";
  std::cout << "600 counts over the bridge, one by one:   " << median(bench.one_by_one_ms)
            << " ms\n";
  std::cout << "600 counts in-process (dispatch_command): " << median(bench.in_process_ms)
            << " ms\n";
  std::cout << "sum of the counts: page " << bench.page_sum << ", in-process "
            << bench.in_process_sum << "; refused: " << bench.refused << "\n";
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(bench.view)));
}

void on_page_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto& bench = *static_cast<Bench*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::cerr << "the page did not answer: " << (error ? error->message : "no value") << "\n";
    if (error) g_error_free(error);
    std::exit(1);
  }
  char* text = jsc_value_to_string(value);
  auto answer = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  g_object_unref(value);
  if (!answer.is_object()) {
    std::cerr << "the page answered something unreadable\n";
    std::exit(1);
  }
  (bench.steps.back() == Step::together ? bench.together_ms : bench.one_by_one_ms)
      .push_back(answer["ms"].get<double>());
  bench.refused += answer["refused"].get<int>();
  bench.page_sum = answer["sum"].get<long long>();
  bench.steps.pop_back();
  next_step(bench);
}

void next_step(Bench& bench) {
  if (bench.steps.empty()) {
    if (bench.round == bench.rounds) return finish(bench);
    ++bench.round;
    bench.steps = {Step::together, Step::one_by_one, Step::in_process};
    std::shuffle(bench.steps.begin(), bench.steps.end(), bench.shuffle);
  }
  if (bench.steps.back() == Step::in_process) {
    run_in_process(bench);
    bench.steps.pop_back();
    return next_step(bench);
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "folders", "i", kFolders);
  g_variant_dict_insert(&arguments, "as_text", "i", kRequestsAsText ? 1 : 0);
  g_variant_dict_insert(&arguments, "together", "i", bench.steps.back() == Step::together ? 1 : 0);
  webkit_web_view_call_async_javascript_function(bench.view, kPageCalls, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, on_page_answer, &bench);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The page's own dashboard sends its counts as it starts; they are left to finish first.
  g_timeout_add_seconds(
      3,
      [](gpointer data) -> gboolean {
        auto& bench = *static_cast<Bench*>(data);
        std::cout << "load before: " << load_average() << "\n";
        next_step(bench);
        return G_SOURCE_REMOVE;
      },
      data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || !gtk_init_check(&argc, &argv)) {
    std::cerr << "usage: kestrune-bench-bridge CATALOGUE.sqlite DATA_DIR [ROUNDS] (needs a "
                 "display)\n";
    return 2;
  }
  setenv("DATABASE_URL", argv[1], 1);
  std::filesystem::path data_dir = argv[2];
  Bench bench;
  if (argc == 4) bench.rounds = std::max(1, std::atoi(argv[3]));

  shell::SettingsStore store(data_dir / shell::kSettingsFileName);
  shell::MemorySecretStore secrets;
  shell::desktop::FileDialogs dialogs;
  shell::RecordingRunner runner;
  shell::ShellServices services{&store, &secrets, &dialogs, &runner, data_dir, {}};
  shell::desktop::Window window(services);
  if (auto ready = app::setup_app(); !ready) {
    std::cerr << ready.error() << "\n";
    return 1;
  }
  bench.view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window.gtk_window())));
  g_signal_connect(bench.view, "load-changed", G_CALLBACK(on_load_changed), &bench);
  window.run();
  return bench.refused == 0 ? 0 : 1;
}
