#include "app/exit_flags.hpp"

#include <cstdint>
#include <vector>

#include "db/connection.hpp"

namespace app {

namespace {

struct Marks {
  int64_t id;
  bool merch;
  bool teepublic;
};

std::vector<Marks> read_marks() {
  std::vector<Marks> out;
  auto connection = db::establish_connection();
  if (!connection) return out;
  auto statement = connection->prepare(
      "SELECT `import_processes`.`id`, `import_processes`.`uploading_merch`, "
      "`import_processes`.`uploading_teepublic` FROM `import_processes`");
  if (!statement) return out;
  while (true) {
    auto row = statement->step();
    if (!row || !*row) break;
    out.push_back({statement->column_int64(0), statement->column_int64(1) != 0,
                   statement->column_int64(2) != 0});
  }
  return out;
}

// One connection per update, as every service call opens its own.
void clear_flag(const char* column, int64_t id) {
  auto connection = db::establish_connection();
  if (!connection) return;
  std::string sql = std::string("UPDATE `import_processes` SET `") + column +
                    "` = ? WHERE `import_processes`.`id` = ?";
  (void)connection->run(sql, {int64_t{0}, id});
}

}  // namespace

void clear_uploading_flags() {
  for (const auto& marks : read_marks()) {
    if (marks.merch) clear_flag("uploading_merch", marks.id);
    if (marks.teepublic) clear_flag("uploading_teepublic", marks.id);
  }
}

}  // namespace app
