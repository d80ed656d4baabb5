/*
 * Checks the commands and service functions that create, read, update, count and list product
 * metadata, which each of five marketplaces keeps in a table of its own. The database tests start
 * from the same three products and two folders, add metadata rows by SQL where they need them, and
 * then call a command by name or a listings function on an open connection. They compare the
 * answer and often the stored rows as well. Much of what they fix is where marketplaces differ:
 * which of several rows answers, which keys are required, and whether a failure gives null, an
 * empty list or an error. The last test uses no stored rows and checks only the JSON of generated
 * texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/listings.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

// Products 7, 8 and 9; folder 1 holds 9 and 7 (in that link order), folder 2 holds nothing.
class Metadata : public testing_support::MigratedDb {
 protected:
  void SetUp() override {
    // The base class has to prepare the database first, since the inserts below need its tables.
    MigratedDb::SetUp();
    auto c = connect();
    // Products and folders go in before the links that name them. Product 8 is in no folder, which
    // lets the folder tests notice rows that do not belong.
    ASSERT_TRUE(c.exec(R"sql(
      INSERT INTO products (id, title) VALUES (7, 'Cat'), (8, 'Dog'), (9, 'Fox');
      INSERT INTO import_processes (id, note, import_path) VALUES (1, 'F', '/f'), (2, 'E', '/e');
      INSERT INTO product_import_processes (import_process_id, product_id) VALUES (1, 9), (1, 7);
    )sql"));
  }

  // Opens a connection for each call. A failed ASSERT_TRUE leaves only this helper, so the test
  // that called it goes on with the failure recorded.
  void exec(const std::string& sql) {
    auto c = connect();
    ASSERT_TRUE(c.exec(sql)) << sql;
  }
};

namespace {

const std::vector<std::string> kTables = {
    "merch_product_metadata", "amz_product_metadata", "teepublic_product_metadata",
    "redbubble_product_metadata", "tiktok_shop_product_metadata"};

}  // namespace

TEST_F(Metadata, MerchAnswersTheNewestRowTheOthersTheLowest) {
  for (const auto& table : kTables) {
    // Two rows for one product, so an answer with id 9 means the newest was chosen and one with id
    // 5 the lowest.
    exec("INSERT INTO " + table + " (id, product_id, title) VALUES (5, 7, 'old'), (9, 7, 'new')");
  }
  const std::vector<std::pair<const char*, int>> cases = {{"get_merch_metadata", 9},
                                                          {"get_amz_metadata", 5},
                                                          {"get_teepublic_metadata", 5},
                                                          {"get_redbubble_metadata", 5},
                                                          {"get_tiktokshop_metadata", 5}};
  for (const auto& [command, id] : cases) {
    auto answer = call(command, R"({"product_id": 7})");
    ASSERT_TRUE(answer.resolved) << command << ": " << answer.error();
    EXPECT_EQ(answer.value["id"], id) << command;
    // Product 8 exists but has no metadata: that is a null answer, not an error.
    auto none = call(command, R"({"product_id": 8})");
    EXPECT_TRUE(none.resolved && none.value.is_null()) << command;
  }
}

TEST_F(Metadata, MerchUpdateWritesEveryRowAndNullsWhatIsAbsent) {
  exec(R"sql(INSERT INTO merch_product_metadata (id, product_id, title, bullet1, brand, color,
               design_width) VALUES (5, 7, 'a', 'b', 'c', '#111111', 10),
                                    (9, 7, 'd', 'e', 'f', '#222222', 20),
                                    (11, 8, 'other', 'x', 'y', '#333333', 30))sql");
  // Only the title is given, so the update clears the bullets, brand, colour and design sizes
  // instead of keeping them.
  auto answer = call("update_merch_metadata", R"({"product_id": 7, "title_value": "T"})");
  ASSERT_TRUE(answer.resolved) << answer.error();
  // The answer is the product's lowest row, id 5, although get_merch_metadata would answer the
  // newest, id 9.
  EXPECT_EQ(answer.value, json::parse(R"({"id":5,"product_id":7,"title":"T","bullet1":null,
      "bullet2":null,"brand":null,"color":null,"description":null,"design_link":null,
      "design_width":null,"design_height":null})"));
  // Joining with NULL gives NULL in SQL, so COALESCE keeps cleared columns visible as text. Row 11
  // belongs to product 8 and must stay as it was.
  EXPECT_EQ(column("SELECT id || ':' || title || ':' || COALESCE(bullet1, 'NULL') || ':' || "
                   "COALESCE(design_width, 'NULL') FROM merch_product_metadata ORDER BY id"),
            (std::vector<std::string>{"5:T:NULL:NULL", "9:T:NULL:NULL", "11:other:x:30"}));
}

TEST_F(Metadata, MerchCreateLeavesColourToItsDefault) {
  auto answer = call("create_merch_metadata", R"({"product_id": 7})");
  ASSERT_TRUE(answer.resolved) << answer.error();
  // An absent colour ends up as an empty string, while an absent title or height is stored as
  // null.
  EXPECT_EQ(answer.value["color"], "");
  EXPECT_TRUE(answer.value["title"].is_null());
  EXPECT_TRUE(answer.value["design_height"].is_null());

  auto full = call("create_merch_metadata",
                   R"({"product_id": 7, "title_value": "T", "design_width": 4500})");
  EXPECT_EQ(full.value["title"], "T");
  EXPECT_EQ(full.value["design_width"], 4500);
  // A second create for the same product adds a row and does not replace the first.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM merch_product_metadata WHERE product_id = 7"), "2");
}

TEST_F(Metadata, FailedWritesNameTheirMarketplaceAndChangeNothing) {
  struct Case {
    const char* command;
    const char* args;
    const char* message;
  };
  // Product 8 exists without metadata, so updates find no record; product 999999 does not exist,
  // so creates break the foreign key. The Redbubble and TikTok Shop cases also carry their
  // required keys, since otherwise the call would be refused for a missing argument first. The amz
  // update is absent because it answers null when there is no row.
  const std::vector<Case> cases = {
      {"update_merch_metadata", R"({"product_id": 8})",
       "Error updating merch metadata: Record not found"},
      {"update_teepublic_metadata", R"({"product_id": 8})",
       "Error updating teepublic metadata: Record not found"},
      {"update_redbubble_metadata", R"({"product_id": 8, "tags": "a"})",
       "Error updating redbubble metadata: Record not found"},
      {"update_tiktokshop_metadata",
       R"({"product_id": 8, "brand": "b", "category": "c", "product_description_generator": "g"})",
       "Error updating tiktokshop metadata: Record not found"},
      {"create_merch_metadata", R"({"product_id": 999999})",
       "Error creating merch metadata: FOREIGN KEY constraint failed"},
      {"create_amz_metadata", R"({"product_id": 999999})",
       "Error creating amz metadata: FOREIGN KEY constraint failed"},
      {"create_teepublic_metadata", R"({"product_id": 999999})",
       "Error creating teepublic metadata: FOREIGN KEY constraint failed"},
      {"create_redbubble_metadata", R"({"product_id": 999999})",
       "Error creating redbubble metadata: FOREIGN KEY constraint failed"},
      {"create_tiktokshop_metadata",
       R"({"product_id": 999999, "brand": "b", "category": "c",
           "product_description_generator": "g"})",
       "Error creating tiktokshop metadata: FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.command, std::string(c.args)).error(), c.message) << c.command;
  }
  // No failed call may leave a row behind in any of the five tables.
  for (const auto& table : kTables) EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table), "0");

  auto catalogue = connect();
  // Called directly, the service function returns the same error text as the command.
  auto teepublic_colour =
      services::listings::update_color<services::listings::Teepublic>(catalogue, 8, "#FFFFFF");
  ASSERT_FALSE(teepublic_colour);
  EXPECT_EQ(teepublic_colour.error(), "Error updating teepublic metadata: Record not found");
}

TEST_F(Metadata, ColourUpdatesReachEveryRowOfTheProduct) {
  // Teepublic's row 6 is inserted before row 2, so the expected answer of id 2 shows that the
  // lowest id decides and not the order of insertion.
  exec(
      R"sql(INSERT INTO merch_product_metadata (id, product_id, title) VALUES (3, 7, 'a'), (4, 7, 'b');
             INSERT INTO teepublic_product_metadata (id, product_id, title) VALUES (6, 7, 'a'), (2, 7, 'b');)sql");
  auto catalogue = connect();
  auto merch = services::listings::update_color<services::listings::Merch>(catalogue, 7, "#ABCDEF");
  auto teepublic =
      services::listings::update_color<services::listings::Teepublic>(catalogue, 7, "#ABCDEF");
  ASSERT_TRUE(merch && teepublic);
  EXPECT_EQ(merch->id, 3);
  EXPECT_EQ(teepublic->id, 2);
  EXPECT_EQ(merch->title, "a");
  // UNION ALL keeps duplicates, so two rows from each table give four equal colours; a plain UNION
  // would fold them into one.
  EXPECT_EQ(column("SELECT color FROM merch_product_metadata UNION ALL "
                   "SELECT color FROM teepublic_product_metadata"),
            (std::vector<std::string>(4, "#ABCDEF")));
}

TEST_F(Metadata, RequiredAndOptionalKeysOfTheTextCommands) {
  // The error names the missing key, and the count below confirms that the refused call stored
  // nothing.
  EXPECT_EQ(call("create_tiktokshop_metadata",
                 R"({"product_id": 7, "category": "c", "product_description_generator": "g"})")
                .error(),
            "invalid args `brand` for command `create_tiktokshop_metadata`: command "
            "create_tiktokshop_metadata missing required key brand");
  // An update without tags is refused, whereas the create further down accepts their absence and
  // answers null for them.
  EXPECT_FALSE(call("update_redbubble_metadata", R"({"product_id": 7})").resolved);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM tiktok_shop_product_metadata"), "0");

  auto tiktok = call("create_tiktokshop_metadata",
                     R"({"product_id": 7, "brand": "b", "category": "c",
                         "product_description_generator": "g"})");
  EXPECT_TRUE(tiktok.value["title"].is_null());
  auto redbubble = call("create_redbubble_metadata", R"({"product_id": 7, "title": "R"})");
  EXPECT_TRUE(redbubble.value["tags"].is_null());

  // Without a row to update, the amz command resolves with null, where the other marketplaces
  // reject with "Record not found".
  auto amz_update = call("update_amz_metadata", R"({"product_id": 7})");
  EXPECT_TRUE(amz_update.resolved && amz_update.value.is_null());
}

TEST_F(Metadata, CountsCountDistinctProducts) {
  // Rows are doubled on purpose: counting rows instead of products would give 2 where 1 is
  // expected.
  exec(R"sql(INSERT INTO teepublic_product_metadata (product_id) VALUES (7), (7);
             INSERT INTO merch_product_metadata (product_id) VALUES (9), (9), (8);)sql");
  // In [7, 7, 8] product 7 counts once despite the repeated id and its two rows, and product 8 has
  // no Teepublic row, so the result is 1. An empty list counts 0.
  const std::vector<std::pair<std::string, int>> by_ids = {{"[7, 7, 8]", 1}, {"[]", 0}};
  for (const auto& [ids, expected] : by_ids) {
    auto answer =
        call("count_teepublic_metadata_by_product_ids", json{{"product_ids", json::parse(ids)}});
    EXPECT_EQ(answer.value, expected) << ids;
  }
  // In folder 1 only product 9 has merch rows and only product 7 has Teepublic rows, so each count
  // is 1; product 8 has a merch row but is outside the folder. An empty folder and an unknown one
  // both count 0.
  const std::vector<std::tuple<const char*, int, int>> by_folder = {
      {"count_merch_metadata_by_import_progress_id", 1, 1},
      {"count_teepublic_metadata_by_import_progress_id", 1, 1},
      {"count_merch_metadata_by_import_progress_id", 2, 0},
      {"count_teepublic_metadata_by_import_progress_id", 999, 0},
  };
  for (const auto& [command, folder, expected] : by_folder) {
    auto answer = call(command, json{{"import_process_id", folder}});
    ASSERT_TRUE(answer.resolved) << command << ": " << answer.error();
    EXPECT_EQ(answer.value, expected) << command << " " << folder;
  }
}

TEST_F(Metadata, UploadedCountsReadTheProductFlags) {
  exec(
      "UPDATE products SET merch_uploaded = 1 WHERE id IN (7, 8);"
      "UPDATE products SET teepublic_uploaded = 1 WHERE id = 9;");
  namespace listings = services::listings;
  auto catalogue = connect();
  // Products 7 and 8 carry the merch flag, but only 7 is among the ids asked for. No metadata rows
  // exist in this test, so the flags alone make the count.
  EXPECT_EQ(*listings::count_uploaded<listings::Merch>(catalogue, {7, 9}), 1);
  EXPECT_EQ(*listings::count_uploaded<listings::Merch>(catalogue, {}), 0);
  EXPECT_EQ(*listings::count_uploaded<listings::Teepublic>(catalogue, {7, 8, 9}), 1);
}

TEST_F(Metadata, FolderViewsAnswerRowsInMetadataIdOrder) {
  for (const auto& table : {"merch_product_metadata", "teepublic_product_metadata",
                            "redbubble_product_metadata", "tiktok_shop_product_metadata"}) {
    // Row 4 belongs to product 8, outside folder 1, and must not appear. Product 7 owns rows 3 and
    // 6, on either side of row 5 of product 9.
    exec(std::string("INSERT INTO ") + table +
         " (id, product_id) VALUES (3, 7), (4, 8), (5, 9), (6, 7)");
  }
  for (const char* command :
       {"get_merch_metadata_by_import_progress_id", "get_teepublic_metadata_by_import_progress_id",
        "get_redbubble_metadata_by_import_progress_id",
        "get_tiktokshop_metadata_by_import_progress_id"}) {
    std::vector<int> ids;
    for (const auto& row : call(command, R"({"import_process_id": 1})").value) {
      ids.push_back(row["id"].get<int>());
    }
    // The folder links product 9 before 7, so following the links would put 5 first; the expected
    // 3, 5, 6 is the order of the metadata ids.
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 6})) << command;
    EXPECT_EQ(call(command, R"({"import_process_id": 2})").value, json::array()) << command;
  }
}

TEST_F(Metadata, UnreadableTablesGiveNullForMerchAndARejectionForTheOthers) {
  // Only these two tables go, and the products and folder links stay readable, so the failures
  // below come from the metadata tables.
  exec("DROP TABLE merch_product_metadata; DROP TABLE amz_product_metadata;");
  auto merch = call("get_merch_metadata", R"({"product_id": 7})");
  EXPECT_TRUE(merch.resolved && merch.value.is_null());
  EXPECT_EQ(call("get_amz_metadata", R"({"product_id": 7})").error(),
            "Error retrieving merch_metadata: no such table: amz_product_metadata");
  // The folder view answers an empty list for an unreadable table, the same as for an empty
  // folder, while the count below is rejected.
  EXPECT_EQ(call("get_merch_metadata_by_import_progress_id", R"({"import_process_id": 1})").value,
            json::array());
  // rfind with position 0 can match only at the start, so a result of 0 means the error begins
  // with "Query error: ".
  EXPECT_EQ(call("count_merch_metadata_by_import_progress_id", R"({"import_process_id": 1})")
                .error()
                .rfind("Query error: ", 0),
            0u);
}

TEST_F(Metadata, GeneratedTextsKeepTheirKeyOrder) {
  // The fields are filled by position and each value differs from the others in its struct, so a
  // changed field order or a swapped key shows in the text.
  models::TeepublicGenData teepublic{"t", "d", "m", {}};
  models::RedbubbleGenData redbubble{"t", "d", {"a", "b"}};
  models::MerchGenData merch{"t", "b1", "b2", "s", "br"};
  models::TiktokShopGenData tiktok{"t", "c", "b", "g"};
  models::AmzGenData amz{"t", "d", "k"};
  // Comparing the dumped text makes the key order count. Empty supporting tags must come out as []
  // and not as null or a missing key.
  EXPECT_EQ(models::to_json(teepublic).dump(),
            R"({"title":"t","description":"d","main_tag":"m","supporting_tags":[]})");
  EXPECT_EQ(models::to_json(redbubble).dump(),
            R"({"title":"t","description":"d","tags":["a","b"]})");
  EXPECT_EQ(models::to_json(merch).dump(),
            R"({"title":"t","bullet_1":"b1","bullet_2":"b2","section":"s","brand":"br"})");
  EXPECT_EQ(models::to_json(tiktok).dump(),
            R"({"title":"t","category":"c","brand":"b","product_description_generator":"g"})");
  EXPECT_EQ(models::to_json(amz).dump(), R"({"title":"t","description":"d","keywords":"k"})");
}
