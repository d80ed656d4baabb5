// Imports 10,000 designs through the command and reports how long it takes and how long
// another writer has to wait meanwhile; compares with committing every row on its own.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "dispatch/dispatch.hpp"

using namespace kestrune;

using Clock = std::chrono::steady_clock;
using dispatch::json;

namespace {

// Times one bulk import while a second thread keeps writing to the same SQLite file, then times
// the same kind of rows committed singly in a second, fresh file. Both halves find their database
// through DATABASE_URL, which fresh_database sets, so it has to run before any connection is
// opened. The writer is joined before the variable is changed for the second half.
constexpr int kDesigns = 10'000;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Leaves an empty, migrated database at path and makes it the process's current one; a failure
// ends the benchmark.
void fresh_database(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  setenv("DATABASE_URL", path.c_str(), 1);
  auto c = db::establish_connection();
  if (!c || !db::run_pending_migrations(*c, db::embedded_migrations())) std::exit(1);
}

json designs() {
  json list = json::array();
  for (int i = 0; i < kDesigns; ++i) {
    // Colours alternate between a hex value for even designs and a name for odd ones, so the
    // import meets both forms.
    list.push_back({{"images", {"/designs/" + std::to_string(i) + ".png"}},
                    {"title", "Design " + std::to_string(i)},
                    {"color", i % 2 ? "sports grey" : "#1D2951"}});
  }
  return list;
}

// What row-by-row committing costs: every insert its own transaction. It is slow enough that a
// twentieth of the rows is timed and the total extrapolated.
constexpr int kAutocommitSample = kDesigns / 20;

// Needs a fresh database, because the links below name process 1 and count on the row inserted
// first having that id.
double autocommit_import() {
  auto c = db::establish_connection();
  auto start = Clock::now();
  (void)c->run("INSERT INTO import_processes (note, import_path) VALUES ('n', '/designs')");
  for (int i = 0; i < kAutocommitSample; ++i) {
    (void)c->run("INSERT INTO products (title, link, design_color) VALUES (?, ?, '#000000')",
                 {"Design " + std::to_string(i), "/designs/" + std::to_string(i) + ".png"});
    // Read before the images insert, which would replace the connection's last row id with its
    // own.
    int64_t id = sqlite3_last_insert_rowid(c->handle());
    (void)c->run("INSERT INTO images (product_id, url, is_featured) VALUES (?, ?, 1)",
                 {id, "/designs/" + std::to_string(i) + ".png"});
    (void)c->run(
        "INSERT INTO product_import_processes (product_id, import_process_id) "
        "VALUES (?, 1)",
        {id});
  }
  // The 500 sampled rows stand for 10,000, so the time is multiplied by 20: 0.5 s is reported as
  // 10 s.
  return seconds_since(start) * (kDesigns / kAutocommitSample);
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / "kestrune-bench";
  std::filesystem::create_directories(dir);
  fresh_database(dir / "import.sqlite");
  auto args =
      json{{"import_name", "Bench"}, {"import_path", "/designs"}, {"design_params", designs()}};

  // Another writer keeps writing one small row at a time and notes its longest wait.
  std::atomic<bool> done = false;
  std::atomic<double> longest_wait = 0;
  std::thread writer([&] {
    // A connection of its own makes these inserts compete for SQLite's write lock instead of
    // joining the import's transaction.
    auto c = db::establish_connection();
    while (!done) {
      auto start = Clock::now();
      (void)c->run("INSERT INTO tags (name) VALUES ('other writer')");
      double waited = seconds_since(start);
      // Only this thread stores the value, so a plain compare and store is enough.
      if (waited > longest_wait) longest_wait = waited;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  // Shared by both callbacks, so it lives as long as either of them. A promise can be set only
  // once, so just one of the two may be called.
  auto answered = std::make_shared<std::promise<json>>();
  auto start = Clock::now();
  dispatch::dispatch_command("import_designs", args,
                             {[answered](json v) { answered->set_value(v); },
                              [answered](json v) { answered->set_value(v); }});
  // A refusal arrives the same way as a result, so the wait ends either way and the refusal is
  // printed in place of the process id.
  json id = answered->get_future().get();
  double command = seconds_since(start);
  // Set after the time is taken, so the writer competes during the whole command, and before the
  // join, which would otherwise never return.
  done = true;
  writer.join();

  fresh_database(dir / "autocommit.sqlite");
  double autocommit = autocommit_import();

  std::cout << "designs imported:                 " << kDesigns << " (process " << id << ")\n"
            << "import_designs command:           " << command << " s\n"
            << "longest wait of another writer:   " << longest_wait << " s\n"
            << "row-by-row commits (extrapolated): " << autocommit << " s\n"
            << "speed-up of one transaction:      " << autocommit / command << "x\n";
  std::filesystem::remove_all(dir);
  return 0;
}
