// Catalogue benchmarks inside one process, each against a contender measured in the same run:
//   tags       query_products with tag_ids [3, 7] (and with a term) against the statement form
//              that joins the links last, run by the sqlite3 shell with a time limit
//   dashboard  the three counts of every folder card, sent through dispatch_command as the
//              window sends them, against the sqlite3 shell counting the same
//   folder     get_products_by_import_process of one 500-product folder, answer text included,
//              against the sqlite3 shell printing its two statements with -json
//   dispatch   a round trip of the stub get_design through dispatch_command
// Usage: kestrune-bench-catalogue MEASURE CATALOGUE.sqlite [UNINDEXED-COPY.sqlite]
// The catalogue comes from bench/make_catalogue.sh; it is migrated (and indexed) on opening.
// With an unindexed copy, the tag search's contender also runs on it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/setup.hpp"
#include "support/dispatch_call.hpp"

using namespace kestrune;

namespace {

using Clock = std::chrono::steady_clock;
using dispatch::json;

double seconds_of(const std::function<void()>& run) {
  auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median_seconds(int runs, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(seconds_of(run));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Answer {
  bool resolved = false;
  std::string text;
};

Answer invoke(const std::string& name, json args) {
  auto [resolved, text] = testing_support::call_text(name, std::move(args));
  return {resolved, std::move(text)};
}

std::string catalogue;
std::string unindexed;

// Runs the sqlite3 shell on the catalogue, started directly (no shell or time-limit program in
// between, whose own starts would be counted against the contender), with its output thrown
// away; false when it failed or ran out of time, in which case it is killed.
bool sqlite_shell(const std::vector<std::string>& options, const std::string& sql,
                  int limit_seconds) {
  std::vector<std::string> words = {"sqlite3"};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(catalogue);
  words.push_back(sql);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::cerr << "cannot start sqlite3: " << std::strerror(spawned) << "\n";
    return false;
  }
  // The deadline is kept by polling the process's descriptor, which wakes at its exit.
  bool in_time = true;
  if (int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); handle >= 0) {
    pollfd ended{handle, POLLIN, 0};
    int ready;
    do {
      ready = poll(&ended, 1, limit_seconds * 1000);
    } while (ready < 0 && errno == EINTR);
    close(handle);
    if (ready == 0) {
      in_time = false;
      kill(pid, SIGKILL);
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return in_time && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void report(const std::string& what, double ours, const std::string& contender, double theirs,
            const std::string& unit = "ms", double scale = 1e3) {
  std::cout << std::fixed << std::setprecision(3) << std::left << std::setw(44) << what
            << ours * scale << " " << unit << "   " << contender << ": " << theirs * scale << " "
            << unit << "   ratio " << std::setprecision(3) << ours / theirs << "x\n";
}

const char* kLandedTagSearch =
    "SELECT p.* FROM products AS p INNER JOIN products_fts AS f ON p.id = f.rowid INNER JOIN "
    "product_tags AS t ON p.id = t.product_id WHERE p.created_at >= '' AND (t.tag_id = 3 OR "
    "t.tag_id = 7)";

int bench_tags() {
  json plain = {{"search_term", ""}, {"from_created_at", ""}, {"tag_ids", {3, 7}}};
  json term = plain;
  term["search_term"] = "cat";
  auto tagged = json::parse(invoke("query_products", plain).text).size();
  auto tagged_with_term = json::parse(invoke("query_products", term).text).size();
  std::cout << "rows: " << tagged << " (tags), " << tagged_with_term << " (tags and term)\n";
  double ours = median_seconds(11, [&] { invoke("query_products", plain); });
  double with_term = median_seconds(11, [&] { invoke("query_products", term); });
  constexpr int kLimit = 60;
  double landed = 0;
  bool finished = true;
  if (!unindexed.empty()) {
    // The same statement on a copy without the lookup indexes, as files were before them.
    std::swap(catalogue, unindexed);
    bool done = true;
    double time = seconds_of([&] {
      done =
          sqlite_shell({}, std::string(kLandedTagSearch) + " ORDER BY p.created_at DESC", kLimit);
    });
    std::swap(catalogue, unindexed);
    report("query_products tag_ids [3,7]:", ours,
           done ? "links joined last, no indexes (sqlite3)"
                : "links joined last, no indexes: stopped at " + std::to_string(kLimit) + " s",
           time);
  }
  landed = seconds_of([&] {
    finished =
        sqlite_shell({}, std::string(kLandedTagSearch) + " ORDER BY p.created_at DESC", kLimit);
  });
  double landed_term = seconds_of([&] {
    sqlite_shell(
        {}, std::string(kLandedTagSearch) + " AND f.title MATCH 'cat' ORDER BY p.created_at DESC",
        kLimit);
  });
  report("query_products tag_ids [3,7]:", ours,
         finished ? "links joined last, indexes (sqlite3)" : "links joined last: stopped", landed);
  report("query_products tag_ids [3,7] + term 'cat':", with_term, "links joined last (sqlite3)",
         landed_term);
  return 0;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double median_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The 600 counts run in rounds, ours and the shell's one after the other in each round in random
// order, so that a change of load on a shared machine falls on both; medians over the rounds.
int bench_dashboard() {
  const char* counts[] = {"count_uploaded_teepublic_by_import_progress_id",
                          "count_uploaded_merch_by_import_progress_id",
                          "count_products_by_import_progress_id"};
  int refused = 0;
  std::string refusal;
  auto run_ours = [&] {
    refused = 0;
    for (int folder = 1; folder <= 200; ++folder) {
      for (const char* name : counts) {
        auto answer = invoke(name, json{{"import_process_id", folder}});
        if (!answer.resolved) {
          ++refused;
          refusal = answer.text;
        }
      }
    }
  };
  std::string sql;
  for (int folder = 1; folder <= 200; ++folder) {
    std::string f = std::to_string(folder);
    std::string of_folder =
        "FROM products p JOIN product_import_processes l ON p.id = l.product_id WHERE "
        "l.import_process_id = " +
        f;
    sql += "SELECT count(DISTINCT p.id) " + of_folder + " AND p.teepublic_uploaded; ";
    sql += "SELECT count(DISTINCT p.id) " + of_folder + " AND p.merch_uploaded; ";
    sql += "SELECT count(*) " + of_folder + "; ";
  }
  constexpr int kRounds = 11;
  std::cout << "load before: " << load_average() << "\n";
  std::vector<double> ours, shell;
  std::mt19937 coin(std::random_device{}());
  for (int round = 0; round < kRounds; ++round) {
    auto run_shell = [&] { shell.push_back(seconds_of([&] { sqlite_shell({}, sql, 600); })); };
    if (coin() % 2) run_shell();
    ours.push_back(seconds_of(run_ours));
    if (shell.size() == ours.size() - 1) run_shell();
  }
  if (refused) std::cout << refused << " of 600 calls refused, e.g. " << refusal << "\n";
  report("dashboard, 200 folders x 3 counts:", median_of(ours), "same counts (sqlite3)",
         median_of(shell));
  std::cout << "load after: " << load_average() << "\n";
  return 0;
}

int bench_folder() {
  json args = {{"import_process_id", 100}};
  auto answer = invoke("get_products_by_import_process", args);
  std::cout << "rows: " << json::parse(answer.text).size() << ", " << answer.text.size()
            << " bytes\n";
  double ours = median_seconds(21, [&] { invoke("get_products_by_import_process", args); });
  std::string sql =
      "SELECT p.* FROM products p JOIN product_import_processes l ON p.id = l.product_id WHERE "
      "l.import_process_id = 100 ORDER BY l.product_id DESC; SELECT id, product_id, url, "
      "is_featured FROM images WHERE product_id IN (SELECT product_id FROM "
      "product_import_processes WHERE import_process_id = 100)";
  double shell = median_seconds(21, [&] { sqlite_shell({"-json"}, sql, 60); });
  report("get_products_by_import_process (500):", ours, "sqlite3 -json", shell);
  return 0;
}

int bench_dispatch() {
  constexpr int kCalls = 100000;
  json args = {{"design_id", 1}};
  double ours = median_seconds(5,
                               [&] {
                                 for (int i = 0; i < kCalls; ++i) invoke("get_design", args);
                               }) /
                kCalls;
  report("get_design through dispatch_command:", ours, "target", 50e-6, "us", 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: kestrune-bench-catalogue tags|dashboard|folder|dispatch CATALOGUE "
                 "[UNINDEXED-COPY]\n";
    return 2;
  }
  catalogue = argv[2];
  if (argc == 4) unindexed = argv[3];
  setenv("DATABASE_URL", catalogue.c_str(), 1);
  if (auto ready = app::setup_app(); !ready) {
    std::cerr << ready.error() << "\n";
    return 1;
  }
  std::string measure = argv[1];
  if (measure == "tags") return bench_tags();
  if (measure == "dashboard") return bench_dashboard();
  if (measure == "folder") return bench_folder();
  if (measure == "dispatch") return bench_dispatch();
  std::cerr << "unknown measure " << measure << "\n";
  return 2;
}
