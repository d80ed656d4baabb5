/*
 * Reads import processes, either all of them with their link counts or one by id. The list runs a
 * hand-built statement and walks its rows, relying on the column order that statement sets; the
 * single read uses the query builder. Both open the connection first.
 */
#include "services/query_import_processes_service.hpp"

#include "db/connection.hpp"
#include "models/query.hpp"

namespace kestrune::services::query_import_processes_service {

namespace {

constexpr const char* kLinks = "product_import_processes";

// Grouping by process id folds the joined rows into one per process: three links give one row with
// a count of 3. The count must stay the last column, since get_all reads it from there.
std::string list_sql() {
  const char* processes = models::ImportProcess::table;
  // The count names a column of the link table, so the row the outer join adds for a process
  // without links counts 0.
  return "SELECT " + models::select_list<models::ImportProcess>() + ", COUNT(" +
         db::qualified(kLinks, "import_process_id") + ") FROM (" + db::quote(processes) +
         " LEFT OUTER JOIN " + db::quote(kLinks) + " ON (" +
         db::qualified(kLinks, "import_process_id") + " = " + db::qualified(processes, "id") +
         ")) GROUP BY " + db::qualified(processes, "id") + " ORDER BY " +
         db::qualified(processes, "created_at") + " DESC";
}

}  // namespace

kestrune::Result<std::vector<std::pair<models::ImportProcess, int64_t>>> get_all(
    db::Connection& c) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto stmt = c.prepare(list_sql());
  if (!stmt) return std::move(stmt).take_error();
  std::vector<std::pair<models::ImportProcess, int64_t>> out;
  for (;;) {
    auto more = stmt->step();
    // A failure part way through drops the rows already collected, so the caller gets the whole
    // list or an error.
    if (!more) return std::move(more).take_error();
    if (!*more) return out;
    auto row = models::read_row<models::ImportProcess>(*stmt);
    if (!row) return std::move(row).take_error();
    // Indexes start at 0, so the count sits at column_count() - 1: after five model columns it
    // would be index 5 of 6. Taking it from the end keeps this right when the model gains a
    // column.
    out.emplace_back(std::move(*row), stmt->column_int64(stmt->column_count() - 1));
  }
}

kestrune::Result<std::optional<models::ImportProcess>> get_detail(db::Connection& c,
                                                                  int32_t import_process_id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<models::ImportProcess>()
      .where(db::eq(models::ImportProcess::table, "id", int64_t{import_process_id}))
      .first(c);
}

}  // namespace kestrune::services::query_import_processes_service
