/*
 * Checks the migrated SQLite schema, its seed rows and triggers, and how connections open, fail
 * and wait on locks. The fixture tests query a database whose migrations have already run. The
 * plain tests use a temporary directory and set or unset DATABASE_URL before calling
 * establish_connection, which takes its target from that process-wide variable. Results are often
 * flattened to one string by join_rows and compared whole, so row order and column order count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using testing_support::MigratedDb;
using testing_support::TempDir;

namespace {

// A file that cannot be opened comes back as an empty string, so a wrong path shows up as a
// mismatch in the caller.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Puts '|' between columns and ends a row with a newline, so rows (1, a) and (2, b) become
// "1|a\n2|b\n" and no rows give an empty string. The text depends on row order, which SQL leaves
// open without ORDER BY.
std::string join_rows(db::Connection& c, const std::string& sql) {
  auto stmt = c.prepare(sql);
  EXPECT_TRUE(stmt) << (stmt ? "" : stmt.error());
  std::string out;
  while (*stmt->step()) {
    for (int i = 0; i < stmt->column_count(); ++i) {
      if (i) out += '|';
      out += stmt->column_text(i);
    }
    out += '\n';
  }
  return out;
}

}  // namespace

// GoogleTest builds a new fixture object per test, and expected ids below, such as product 1 for
// the first insert, count on freshly migrated tables.
class Catalogue : public MigratedDb {};

TEST_F(Catalogue, FreshFileRecordsSixtyOneVersions) {
  auto versions =
      column(std::string("SELECT version FROM ") + db::kMigrationsTable + " ORDER BY version");
  // Stops the test here on a wrong count, since front() and back() on an empty vector are
  // undefined.
  ASSERT_EQ(versions.size(), 61u);
  EXPECT_EQ(versions.front(), "20240723150625");
  EXPECT_EQ(versions.back(), "20250602080000");
  // GLOB must match the whole text: date, space, hour and colon, then anything. Getting 61 again
  // means no recorded row has another format.
  EXPECT_EQ(scalar(std::string("SELECT count(*) FROM ") + db::kMigrationsTable +
                   " WHERE run_on GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:*'"),
            "61");

  auto c = connect();
  auto again = db::run_pending_migrations(c, db::embedded_migrations());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty());
}

TEST_F(Catalogue, LookupIndexesFollowProductsAndFolders) {
  auto c = connect();
  // group_concat lists the columns of each index, and their order is part of the check:
  // "product_id,tag_id" in place of "tag_id,product_id" would fail.
  EXPECT_EQ(join_rows(c,
                      "SELECT m.tbl_name, m.name, group_concat(i.name, ',') FROM sqlite_master m, "
                      "pragma_index_info(m.name) i WHERE m.type = 'index' AND m.name LIKE "
                      "'kestrune_idx_%' GROUP BY m.name ORDER BY m.tbl_name, m.name"),
            "amz_product_metadata|kestrune_idx_amz_product_metadata_product|product_id,id\n"
            "images|kestrune_idx_images_product|product_id\n"
            "merch_product_metadata|kestrune_idx_merch_product_metadata_product|product_id,id\n"
            "product_categories|kestrune_idx_product_categories_product|product_id\n"
            "product_import_processes|kestrune_idx_product_import_processes_process|"
            "import_process_id,product_id\n"
            "product_tags|kestrune_idx_product_tags_product|product_id\n"
            "product_tags|kestrune_idx_product_tags_tag|tag_id,product_id\n"
            "redbubble_product_metadata|kestrune_idx_redbubble_product_metadata_product|"
            "product_id,id\n"
            "teepublic_product_metadata|kestrune_idx_teepublic_product_metadata_product|"
            "product_id,id\n"
            "tiktok_shop_product_metadata|kestrune_idx_tiktok_shop_product_metadata_product|"
            "product_id,id\n");
}

TEST_F(Catalogue, SchemaMatchesTheGoldenListing) {
  auto c = connect();
  // SQLite's own tables, the full-text tables and the migration record are left out. The name
  // notnull is quoted because it is also an SQL operator, and coalesce turns a missing default
  // into empty text.
  std::string dump = join_rows(
      c, std::string("SELECT m.name, p.cid, p.name, p.type, p.\"notnull\", "
                     "coalesce(p.dflt_value, ''), p.pk FROM sqlite_master m, "
                     "pragma_table_info(m.name) p WHERE m.type='table' AND m.name NOT LIKE "
                     "'sqlite_%' AND m.name NOT LIKE 'products_fts%' AND m.name <> '") +
             db::kMigrationsTable + "' ORDER BY m.name, p.cid");
  dump += "--- foreign keys\n";
  dump += join_rows(c,
                    "SELECT m.name, f.\"from\", f.\"table\", f.\"to\", f.on_update, f.on_delete "
                    "FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE "
                    "m.type='table' ORDER BY m.name, f.\"from\"");
  dump += "--- triggers\n";
  dump += join_rows(c, "SELECT name FROM sqlite_master WHERE type='trigger' ORDER BY name");
  EXPECT_EQ(dump, read_file(std::string(KESTRUNE_TEST_DATA) + "/schema_golden.txt"));
}

TEST_F(Catalogue, SeedRowsAndNextIds) {
  auto c = connect();
  // quote() prints NULL as the word NULL and an empty string as '', so the row shows that the
  // first key is seeded empty while the other two are unset.
  EXPECT_EQ(join_rows(c,
                      "SELECT id, gpm_url, genlogin_url, gologin_url, multilogin_url, "
                      "quote(deepseek_api_key), quote(open_api_key), quote(gemini_api_key) "
                      "FROM settings"),
            "1|http://127.0.0.1:19995|http://127.0.0.1:55550|||''|NULL|NULL\n");
  EXPECT_EQ(join_rows(c,
                      "SELECT id, name, platform, llm, model, additional_info, created_at, "
                      "updated_at, output_json_format FROM ai_prompts ORDER BY id"),
            "1|Merch AI Prompt|MERCH|openai|gpt-3.5-turbo|openai|2024-08-06 02:32:48.524421|"
            "2024-08-06 02:32:48.524421|{\"title\":\"\",\"brand\":\"\",\"bullet_1\":\"\","
            "\"bullet_2\":\"\",\"section\":\"\"}\n"
            "2|Teepublic AI Prompt|TEEPUBLIC|openai|gpt-3.5-turbo|openai|2024-08-06 "
            "02:32:48.524421|2024-08-06 02:32:48.524421|{\"title\":\"\",\"main_tag\":\"\","
            "\"supporting_tags\":\"\",\"description\":\"\"}\n"
            "3|Redbubble AI Prompt|REDBUBBLE|openai|gpt-3.5-turbo|openai|2024-08-06 "
            "02:32:48.524421|2024-08-06 02:32:48.524421|{\"title\":\"\",\"tags\":\"\","
            "\"description\":\"\"}\n");
  // sqlite_sequence keeps the highest id used by an AUTOINCREMENT table, and the next insert takes
  // one more: 4 for ai_prompts, 6 for merch_upload_settings and 2 for settings.
  EXPECT_EQ(join_rows(c,
                      "SELECT name, seq FROM sqlite_sequence WHERE name IN ('ai_prompts', "
                      "'settings', 'merch_upload_settings') ORDER BY name"),
            "ai_prompts|3\nmerch_upload_settings|5\nsettings|1\n");
  EXPECT_EQ(join_rows(c, "SELECT id, name FROM merch_upload_settings ORDER BY id"),
            "1|Standard Tshirt\n2|Pullover Hoodie\n3|Tumbler\n"
            "4|Standard, Premium, Sweatshirt Hoodie - 17.99$\n5|Tumbler\n");
}

TEST_F(Catalogue, MerchTemplatesHoldTheirPricedEntries) {
  auto c = connect();
  // Every template lists the fourteen product types in order.
  const std::string types =
      "STANDARD_TSHIRT,PREMIUM_TSHIRT,VNECK,TANK_TOP,STANDARD_LONG_SLEEVE,RAGLAN,"
      "STANDARD_SWEATSHIRT,STANDARD_PULLOVER_HOODIE,ZIP_HOODIE,POP_SOCKET,"
      "PHONE_CASE_APPLE_IPHONE,TOTE_BAG,THROW_PILLOW,TUMBLER";
  for (const char* column : {"dark_design_setting", "light_design_setting"}) {
    EXPECT_EQ(
        join_rows(c, std::string("SELECT s.id, group_concat(j.key) FROM "
                                 "merch_upload_settings s, json_each(s.") +
                         column + ") j GROUP BY s.id ORDER BY s.id"),
        "1|" + types + "\n2|" + types + "\n3|" + types + "\n4|" + types + "\n5|" + types + "\n");
  }
  // Lists the entries that carry US market data, ending with the key names of the US object.
  // group_concat over no rows is NULL, so an entry without FIT prints an empty field, as in
  // "2|STANDARD_PULLOVER_HOODIE||black". Sorting by j.id keeps a template's entries in document
  // order.
  auto priced = [&](const char* column) {
    return join_rows(
        c, std::string("SELECT s.id, j.key, (SELECT group_concat(f.value) FROM "
                       "json_each(j.value, '$.dimensions.FIT') f), (SELECT group_concat(k.value) "
                       "FROM json_each(j.value, '$.dimensions.COLOR') k), json_extract(j.value, "
                       "'$.marketplaceData.US.price'), (SELECT group_concat(u.key) FROM "
                       "json_each(j.value, '$.marketplaceData.US') u) FROM merch_upload_settings "
                       "s, json_each(s.") +
               column +
               ") j WHERE json_extract(j.value, '$.marketplaceData.US') IS NOT NULL ORDER BY "
               "s.id, j.id");
  };
  // Both key orders are expected: templates 1 to 3 have price second, templates 4 and 5 have it
  // last. This pins the stored JSON's layout, not just its values.
  const std::string first = "currency,price,status,asin,id,deleteReasonType";
  const std::string later = "currency,status,asin,id,deleteReasonType,price";
  EXPECT_EQ(priced("dark_design_setting"),
            "1|STANDARD_TSHIRT|men|black,navy,asphalt,dark_heather,slate|17.99|" + first + "\n" +
                "2|STANDARD_PULLOVER_HOODIE||black,dark_heather,navy,asphalt|31.99|" + first +
                "\n" + "3|STANDARD_PULLOVER_HOODIE||black,dark_heather,navy,asphalt|31.99|" +
                first + "\n" + "4|STANDARD_TSHIRT|men,women,youth|black,asphalt,navy,brown," +
                "dark_heather|17.99|" + later + "\n" +
                "4|PREMIUM_TSHIRT|men,women|asphalt,black,dark_heather,navy,royal|18.99|" + later +
                "\n" + "4|STANDARD_SWEATSHIRT||royal,navy,dark_heather,black|31.99|" + later +
                "\n" + "4|STANDARD_PULLOVER_HOODIE||black,navy,dark_heather,asphalt,dark_green," +
                "burgundy|33.99|" + later + "\n" + "5|TUMBLER||black,brushed_steel|21.99|" + later +
                "\n");
  EXPECT_EQ(
      priced("light_design_setting"),
      "1|STANDARD_TSHIRT|men|lemon,silver,baby_blue,white,heather_grey,pink,pink_heather,"
      "golden_yellow,sapphire|17.99|" +
          first + "\n" +
          "2|STANDARD_PULLOVER_HOODIE||heather_grey,bright_pink,dusty_blue,lemon|31.99|" + first +
          "\n" + "3|STANDARD_PULLOVER_HOODIE||heather_grey,bright_pink,dusty_blue,lemon|31.99|" +
          first + "\n" +
          "4|STANDARD_TSHIRT|men,women,youth|baby_blue,golden_yellow,pink_heather,pink," +
          "silver,heather_grey,white,orange|17.99|" + later + "\n" +
          "4|PREMIUM_TSHIRT|men,women|baby_blue,pink,silver,white,heather_grey,lemon," +
          "orange|18.99|" + later + "\n" + "4|STANDARD_SWEATSHIRT||heather_grey|31.99|" + later +
          "\n" + "4|STANDARD_PULLOVER_HOODIE||heather_grey,lemon,bright_pink,dusty_blue|33.99|" +
          later + "\n" + "5|TUMBLER||white|21.99|" + later + "\n");
}

TEST_F(Catalogue, FullTextIndexFollowsProducts) {
  auto c = connect();
  auto matches = [&](const std::string& term) {
    return join_rows(
        c, "SELECT rowid FROM products_fts WHERE products_fts MATCH '" + term + "' ORDER BY rowid");
  };
  ASSERT_TRUE(c.exec("INSERT INTO products (title) VALUES ('Vintage Cat Lover')"));
  ASSERT_TRUE(c.exec("INSERT INTO products (title) VALUES ('Dog Dad')"));
  EXPECT_EQ(matches("cat"), "1\n");
  ASSERT_TRUE(c.exec("UPDATE products SET merch_uploaded = 1 WHERE id = 1"));
  EXPECT_EQ(matches("cat"), "1\n");
  // A new title has to take the old words out as well as put the new ones in, otherwise "cat"
  // would still find product 1.
  ASSERT_TRUE(c.exec("UPDATE products SET title = 'Retro Fox' WHERE id = 1"));
  EXPECT_EQ(matches("cat"), "");
  EXPECT_EQ(matches("fox"), "1\n");
  ASSERT_TRUE(c.exec("DELETE FROM products WHERE id = 1"));
  EXPECT_EQ(matches("fox"), "");
  EXPECT_EQ(matches("dog"), "2\n");
  // Inserting into the column named after the table runs a full-text command and adds no row. The
  // statement fails if the check finds the index damaged.
  EXPECT_TRUE(c.exec("INSERT INTO products_fts(products_fts) VALUES('integrity-check')"));
}

TEST_F(Catalogue, ForeignKeysAreEnforcedWithoutCascades) {
  auto c = connect();
  ASSERT_TRUE(c.exec("INSERT INTO products (title) VALUES ('p')"));
  ASSERT_TRUE(c.exec("INSERT INTO images (product_id, url) VALUES (1, '/x.png')"));
  // The image row still points at product 1, so the delete must fail. SQLite enforces foreign keys
  // per connection, so this also shows that connect() returns one with enforcement on.
  auto refused = c.exec("DELETE FROM products WHERE id = 1");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error().find("FOREIGN KEY"), std::string::npos);
  EXPECT_EQ(scalar("SELECT count(*) FROM products"), "1");
  EXPECT_FALSE(c.exec("INSERT INTO images (product_id, url) VALUES (99, '/y.png')"));
  EXPECT_FALSE(c.exec("UPDATE products SET feature_image_id = 42 WHERE id = 1"));
  ASSERT_TRUE(c.exec("INSERT INTO import_processes (note) VALUES ('n')"));
  // mockup_id takes 7 although this test adds no row for it to refer to, and typeof shows that it
  // is kept as an integer, not text.
  ASSERT_TRUE(c.exec("UPDATE import_processes SET mockup_id = 7"));
  EXPECT_EQ(scalar("SELECT typeof(mockup_id) || mockup_id FROM import_processes"), "integer7");
}

TEST(Migrations, FailureKeepsEarlierOnesAndNamesTheFailingOne) {
  TempDir dir;
  setenv("DATABASE_URL", (dir.path() / "m.sqlite").c_str(), 1);
  auto c = db::establish_connection();
  ASSERT_TRUE(c);
  // The second script ends in a comment, so the runner must cope with trailing text that holds no
  // statement. The third succeeds once before it fails, which would make a missing rollback
  // visible as table c.
  std::vector<db::Migration> list = {
      {"2024-01-01-000001_first", "CREATE TABLE a (x INTEGER);", true},
      {"2024-01-01-000002_second", "CREATE TABLE b (x INTEGER); -- only a comment follows", true},
      {"2024-01-01-000003_broken", "CREATE TABLE c (x INTEGER); INSERT INTO nope VALUES (1);",
       true},
      {"2024-01-01-000004_after", "CREATE TABLE d (x INTEGER);", true},
  };
  auto result = db::run_pending_migrations(*c, list);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Failed to run 2024-01-01-000003_broken with: no such table: nope");
  // The version is the date and number from the name without dashes: 2024-01-01-000001_first
  // becomes 20240101000001. The failed one must not be recorded, or a retry would skip it.
  EXPECT_EQ(join_rows(*c, std::string("SELECT version FROM ") + db::kMigrationsTable +
                              " ORDER BY version"),
            "20240101000001\n20240101000002\n");
  // No c means the failed script was rolled back as a whole, and no d means the run stopped there.
  EXPECT_EQ(join_rows(*c,
                      "SELECT name FROM sqlite_master WHERE type='table' AND name IN "
                      "('a','b','c','d') ORDER BY name"),
            "a\nb\n");

  // A version no embedded migration knows is ignored; the retry starts at the failed one.
  ASSERT_TRUE(c->exec(std::string("INSERT INTO ") + db::kMigrationsTable +
                      " (version) VALUES ('20991231000000')"));
  list[2].up = "CREATE TABLE c (x INTEGER);";
  auto retry = db::run_pending_migrations(*c, list);
  ASSERT_TRUE(retry) << retry.error();
  // The result lists just the versions this call ran. The unknown 20991231000000 is later than
  // both, so comparing with the newest recorded version would wrongly find nothing pending.
  EXPECT_EQ(*retry, (std::vector<std::string>{"20240101000003", "20240101000004"}));
}

TEST(Connection, SqliteSchemeOpensTheSameFileAsFileScheme) {
  TempDir dir;
  auto path = (dir.path() / "u.sqlite").string();
  setenv("DATABASE_URL", ("file:" + path).c_str(), 1);
  {
    auto c = db::establish_connection();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->exec("CREATE TABLE t (x); INSERT INTO t VALUES (42);"));
  }
  setenv("DATABASE_URL", ("sqlite://" + path).c_str(), 1);
  auto c = db::establish_connection();
  ASSERT_TRUE(c);
  EXPECT_EQ(join_rows(*c, "SELECT x FROM t"), "42\n");
}

TEST(Connection, FailuresAreValuesNamingTheUrl) {
  unsetenv("DATABASE_URL");
  auto missing = db::establish_connection();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "DATABASE_URL must be set");
  // SQLite can create a missing file but not a missing directory, so this open has to fail.
  setenv("DATABASE_URL", "/nonexistent-dir/x/y.sqlite", 1);
  auto bad = db::establish_connection();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "Error connecting to /nonexistent-dir/x/y.sqlite");
}

// Each of these would give every connection a new empty database, so no write would last.
TEST(Connection, ValuesThatNameNoFileAreRefused) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());  // where a relative name would land
  setenv("DATABASE_URL", "", 1);
  auto empty = db::establish_connection();
  EXPECT_EQ(empty ? "opened" : empty.error(), "DATABASE_URL must be set");
  // Covers the in-memory name, its two URI forms, and two schemes with no path after them.
  for (const char* url :
       {":memory:", "file::memory:", "file:db?mode=memory&cache=shared", "sqlite://", "file:"}) {
    setenv("DATABASE_URL", url, 1);
    auto refused = db::establish_connection();
    EXPECT_EQ(refused ? "opened" : refused.error(), std::string("Error connecting to ") + url);
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Connection, FlagsReadAnyNonZeroAsTrue) {
  TempDir dir;
  setenv("DATABASE_URL", (dir.path() / "f.sqlite").c_str(), 1);
  auto c = db::establish_connection();
  ASSERT_TRUE(c);
  // SQLite has no separate boolean storage: the column keeps the 2 as it is, and the default FALSE
  // is stored as 0. Comparing with zero is what turns 2 into 1.
  ASSERT_TRUE(
      c->exec("CREATE TABLE t (b BOOLEAN NOT NULL DEFAULT FALSE); INSERT INTO t "
              "VALUES (2); INSERT INTO t DEFAULT VALUES;"));
  EXPECT_EQ(join_rows(*c, "SELECT b <> 0, b FROM t"), "1|2\n0|0\n");
}

TEST_F(Catalogue, ConcurrentWritersWaitForEachOther) {
  auto holder = connect();
  // BEGIN IMMEDIATE takes the write lock at once, so the other connection's insert has to wait for
  // the commit.
  ASSERT_TRUE(holder.exec("BEGIN IMMEDIATE; INSERT INTO tags (name) VALUES ('held');"));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)holder.exec("COMMIT");
  });
  auto other = connect();
  auto started = std::chrono::steady_clock::now();
  auto written = other.exec("INSERT INTO tags (name) VALUES ('waited')");
  // Joining first means the commit is done before the rows are counted, and a std::thread must be
  // joined before it is destroyed.
  release.join();
  EXPECT_TRUE(written) << written.error();
  // The clock starts after the thread does, so the bound is 250 ms and not the full 300.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
  EXPECT_EQ(scalar("SELECT count(*) FROM tags"), "2");
}

TEST_F(Catalogue, LockHeldPastTheTimeoutReportsTheEnginesError) {
  auto holder = connect();
  ASSERT_TRUE(holder.exec("BEGIN IMMEDIATE; INSERT INTO tags (name) VALUES ('held');"));
  auto other = connect();
  auto started = std::chrono::steady_clock::now();
  auto written = other.exec("INSERT INTO tags (name) VALUES ('lost')");
  auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "database is locked");
  // The window fits a wait of about five seconds, with 100 ms of slack below and room above for a
  // slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::seconds(8));
  // ROLLBACK fails when no transaction is open, so its success shows the lock was held for the
  // whole wait.
  ASSERT_TRUE(holder.exec("ROLLBACK"));
}
