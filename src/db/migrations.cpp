#include "db/migrations.hpp"

#include <algorithm>
#include <optional>
#include <set>

namespace kestrune::db {
namespace {

Result<std::set<std::string>> recorded_versions(Connection& connection) {
  auto stmt = connection.prepare(std::string("SELECT `version` FROM `") + kMigrationsTable + "`");
  if (!stmt) return std::move(stmt).take_error();
  std::set<std::string> versions;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return versions;
    versions.insert(stmt->column_text(0));
  }
}

Status record(Connection& connection, const Migration& migration) {
  return connection.run(
      std::string("INSERT INTO `") + kMigrationsTable + "` (`version`) VALUES (?)",
      {migration.version()});
}

// Runs one migration inside the open transaction, under a savepoint of its own: a failure takes
// back that migration's changes and nothing that came before it.
Status apply_within(Connection& connection, const Migration& migration) {
  if (auto st = connection.exec("SAVEPOINT migration"); !st) return st;
  Status done = connection.exec(migration.up);
  if (done) done = record(connection, migration);
  if (!done) {
    // The error is the migration's own; taking its changes back may fail only when the
    // engine has already ended the whole transaction.
    if (connection.exec("ROLLBACK TO migration").ok() &&
        !connection.exec("RELEASE migration").ok()) {
      return Error{done.error() + "; the savepoint could not be released"};
    }
    return done;
  }
  return connection.exec("RELEASE migration");
}

Status apply_alone(Connection& connection, const Migration& migration) {
  if (auto st = connection.exec(migration.up); !st) return st;
  return record(connection, migration);
}

// Whether every migration is recorded already, read without taking the write lock; false
// also when the bookkeeping table is not there yet.
bool all_recorded(Connection& connection, const std::vector<const Migration*>& ordered) {
  auto recorded = recorded_versions(connection);
  return recorded && std::all_of(ordered.begin(), ordered.end(), [&](const Migration* m) {
           return recorded->contains(m->version());
         });
}

// The catalogue's journal mode: in write-ahead-log mode readers and the one writer never wait
// for each other, so a long read (a large list being written out) holds up no write. The mode
// is kept in the file; switching needs a moment without other users, so a file that is busy
// now stays in its old mode until a later launch.
Status use_write_ahead_log(Connection& connection) {
  auto mode = connection.prepare("PRAGMA journal_mode");
  if (!mode) return std::move(mode).take_error();
  auto row = mode->step();
  if (!row) return std::move(row).take_error();
  if (*row && mode->column_text_view(0) == "wal") return mode->run();
  if (auto done = mode->run(); !done) return done;
  return connection.run("PRAGMA journal_mode = WAL");
}

}  // namespace

std::string Migration::version() const {
  std::string stamp = name.substr(0, name.find('_'));
  std::erase(stamp, '-');
  return stamp;
}

// The bookkeeping table and all pending migrations share one write transaction (a migration
// that must run outside one ends it and runs alone), so a new file takes a few syncs instead
// of several per migration. The recorded versions are read again once the write lock is held:
// a process that waited for it while another one migrated the file finds everything applied.
// When nothing is pending, no write lock is taken at all.
Result<std::vector<std::string>> run_pending_migrations(Connection& connection,
                                                        const std::vector<Migration>& migrations) {
  std::vector<const Migration*> ordered;
  for (const auto& m : migrations) ordered.push_back(&m);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](auto* a, auto* b) { return a->version() < b->version(); });
  kestrune::best_effort(use_write_ahead_log(connection),
                        "a file left in rollback mode works, with readers and writers waiting for "
                        "each other");
  if (all_recorded(connection, ordered)) return std::vector<std::string>{};

  std::optional<Transaction> tx;
  auto begin = [&]() -> Status {
    auto begun = Transaction::begin(connection);
    if (!begun) return std::move(begun).take_error();
    tx.emplace(std::move(*begun));
    return {};
  };
  auto commit = [&]() -> Status {
    Status st = tx->commit();
    tx.reset();
    return st;
  };
  if (auto st = begin(); !st) return std::move(st).take_error();
  auto created = connection.exec(std::string("CREATE TABLE IF NOT EXISTS `") + kMigrationsTable +
                                 "` (`version` VARCHAR(50) PRIMARY KEY NOT NULL, "
                                 "`run_on` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP)");
  if (!created) return std::move(created).take_error();
  auto recorded = recorded_versions(connection);
  if (!recorded) return std::move(recorded).take_error();

  std::vector<std::string> applied;
  for (const auto* m : ordered) {
    if (recorded->contains(m->version())) continue;
    Status st;
    if (m->run_in_transaction) {
      st = apply_within(connection, *m);
    } else {
      st = commit();
      if (st) st = apply_alone(connection, *m);
      if (auto again = begin(); st && !again) st = again;
    }
    if (!st) {
      std::string error = "Failed to run " + m->name + " with: " + st.error();
      // The migrations applied before the failed one stay applied and recorded.
      if (tx) {
        if (auto kept = commit(); !kept) error += "; " + kept.error();
      }
      return Error{error};
    }
    applied.push_back(m->version());
  }
  if (auto st = commit(); !st) {
    const std::string last = applied.empty() ? "migrations" : ordered.back()->name;
    return Error{"Failed to run " + last + " with: " + st.error()};
  }
  return applied;
}

}  // namespace kestrune::db
