/*
 * Links products to names held in a separate table, for whichever pair of tables and key column
 * `LinkTables` gives. `attach` runs one transaction over the whole list: each name is looked up,
 * inserted when missing, then linked to the product. `links_of` reads the links back by joining
 * the two tables. Table and key column names go into the SQL text, while product ids and names are
 * bound as values.
 */
#include "services/name_links.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "models/models.hpp"
#include "models/query.hpp"

namespace kestrune::services::name_links {
namespace {

// The id of the first row with exactly this name, 0 when there is none.
kestrune::Result<int64_t> find_name(db::Connection& c, const LinkTables& t,
                                    const std::string& name) {
  auto condition = db::eq(t.names, "name", name);
  auto values = condition.values;
  // The values follow the order of the placeholders: the name first, then the limit.
  values.emplace_back(int64_t{1});
  return db::read_int64(c,
                        "SELECT " + db::qualified(t.names, "id") + " FROM " + db::quote(t.names) +
                            db::where_clause(condition) + " LIMIT ?",
                        values);
}

int64_t insert_name(db::Connection& c, const LinkTables& t, const std::string& name) {
  auto id = db::read_int64(c,
                           "INSERT INTO " + db::quote(t.names) + " (" + db::quote("name") +
                               ") VALUES (?) RETURNING " + db::qualified(t.names, "id"),
                           {name});
  return id ? *id : 0;
}

void insert_link(db::Connection& c, const LinkTables& t, int32_t product_id, int64_t name_id) {
  // A failed insert does not stop `attach`, so a repeated name still lets the rest of the list be
  // linked.
  kestrune::best_effort(c.run("INSERT INTO " + db::quote(t.links) + " (" + db::quote("product_id") +
                                  ", " + db::quote(t.name_key) + ") VALUES (?, ?)",
                              {int64_t{product_id}, name_id}),
                        "a name linked twice keeps its first link");
}

}  // namespace

kestrune::Result<LinkPairs> links_of(db::Connection& c, const LinkTables& t, int32_t product_id) {
  LinkPairs out;
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  auto condition = db::eq(t.links, "product_id", product_id);
  // The id is that of the link, not of the name. The inner join leaves out a link whose name row
  // is gone.
  auto stmt =
      c.prepare("SELECT " + db::qualified(t.links, "id") + ", " + db::qualified(t.names, "name") +
                " FROM (" + db::quote(t.links) + " INNER JOIN " + db::quote(t.names) + " ON (" +
                db::qualified(t.links, t.name_key) + " = " + db::qualified(t.names, "id") + "))" +
                db::where_clause(condition));
  if (!stmt) return std::move(stmt).take_error();
  if (auto bound = stmt->bind_all(condition.values); !bound) return std::move(bound).take_error();
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return out;
    if (stmt->is_null(0)) return kestrune::fail("Unexpected null for non-null column `id`");
    auto id = models::Codec<int32_t>::read(*stmt, 0);
    if (!id) return std::move(id).take_error();
    std::optional<std::string> name;
    // A null name keeps its pair, with an empty optional, whereas a null id fails the whole read.
    if (!stmt->is_null(1)) name = stmt->column_text(1);
    out.emplace_back(*id, std::move(name));
  }
}

kestrune::Status attach(db::Connection& c, const LinkTables& t, int32_t product_id,
                        const std::vector<std::string>& names) {
  if (auto opened = c.open(); !opened) return opened;
  auto tx = db::Transaction::begin(c);
  if (!tx) return std::move(tx).take_error();
  for (const auto& name : names) {
    auto found = find_name(c, t, name);
    if (!found) return std::move(found).take_error();  // rolls everything back
    // For the names "A", "A" the first turn inserts the name and the second finds that row, since
    // a transaction sees its own writes.
    int64_t id = *found != 0 ? *found : insert_name(c, t, name);
    insert_link(c, t, product_id, id);
  }
  return tx->commit();
}

}  // namespace kestrune::services::name_links
