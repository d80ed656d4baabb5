#include "db/migrations.hpp"

#include <algorithm>
#include <set>

namespace db {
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

Result<bool> is_recorded(Connection& connection, const std::string& version) {
  auto stmt = connection.prepare(std::string("SELECT 1 FROM `") + kMigrationsTable +
                                 "` WHERE `version` = ?");
  if (!stmt) return std::move(stmt).take_error();
  if (auto st = stmt->bind(1, version); !st) return std::move(st).take_error();
  return stmt->step();
}

// Applies one migration unless it is recorded by now: answers whether it was applied. The
// check runs inside the write transaction, so a process that waited for the lock while another
// one applied the migration skips it instead of failing on tables that already exist.
Result<bool> apply(Connection& connection, const Migration& migration) {
  std::optional<Transaction> tx;
  if (migration.run_in_transaction) {
    auto begun = Transaction::begin(connection);
    if (!begun) return std::move(begun).take_error();
    tx.emplace(std::move(*begun));
  }
  auto recorded = is_recorded(connection, migration.version());
  if (!recorded) return std::move(recorded).take_error();
  if (*recorded) return false;
  if (auto st = connection.exec(migration.up); !st) return std::move(st).take_error();
  if (auto st = connection.run(
          std::string("INSERT INTO `") + kMigrationsTable + "` (`version`) VALUES (?)",
          {migration.version()});
      !st) {
    return std::move(st).take_error();
  }
  if (tx) {
    if (auto st = tx->commit(); !st) return std::move(st).take_error();
  }
  return true;
}

}  // namespace

std::string Migration::version() const {
  std::string stamp = name.substr(0, name.find('_'));
  std::erase(stamp, '-');
  return stamp;
}

Result<std::vector<std::string>> run_pending_migrations(Connection& connection,
                                                        const std::vector<Migration>& migrations) {
  auto created = connection.exec(std::string("CREATE TABLE IF NOT EXISTS `") + kMigrationsTable +
                                 "` (`version` VARCHAR(50) PRIMARY KEY NOT NULL, "
                                 "`run_on` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP)");
  if (!created) return std::move(created).take_error();
  auto recorded = recorded_versions(connection);
  if (!recorded) return std::move(recorded).take_error();

  std::vector<const Migration*> pending;
  for (const auto& m : migrations) {
    if (!recorded->contains(m.version())) pending.push_back(&m);
  }
  std::stable_sort(pending.begin(), pending.end(),
                   [](auto* a, auto* b) { return a->version() < b->version(); });

  std::vector<std::string> applied;
  for (const auto* m : pending) {
    auto done = apply(connection, *m);
    if (!done) return Error{"Failed to run " + m->name + " with: " + done.error()};
    if (*done) applied.push_back(m->version());
  }
  return applied;
}

}  // namespace db
