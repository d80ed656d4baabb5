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

Status apply(Connection& connection, const Migration& migration) {
  std::optional<Transaction> tx;
  if (migration.run_in_transaction) {
    auto begun = Transaction::begin(connection);
    if (!begun) return std::move(begun).take_error();
    tx.emplace(std::move(*begun));
  }
  if (auto st = connection.exec(migration.up); !st) return st;
  if (auto st = connection.run(
          std::string("INSERT INTO `") + kMigrationsTable + "` (`version`) VALUES (?)",
          {migration.version()});
      !st) {
    return st;
  }
  return tx ? tx->commit() : Status{};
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
    if (auto st = apply(connection, *m); !st) {
      return Error{"Failed to run " + m->name + " with: " + st.error()};
    }
    applied.push_back(m->version());
  }
  return applied;
}

}  // namespace db
