// The uploaded flags a user sets by hand and the counts the folder cards show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

// Products 7, 8 and 9. Folder 1 links 9 once and 7 twice, folder 2 links 8, folder 3 nothing.
class UploadMarks : public testing_support::MigratedDb {
 protected:
  void SetUp() override {
    MigratedDb::SetUp();
    exec(R"sql(
      INSERT INTO products (id, title, updated_at) VALUES
        (7, 'Cat', '2024-01-01 00:00:00'), (8, 'Dog', '2024-01-01 00:00:00'),
        (9, 'Fox', '2024-01-01 00:00:00');
      INSERT INTO import_processes (id, note, import_path) VALUES
        (1, 'F', '/f'), (2, 'G', '/g'), (3, 'E', '/e');
      INSERT INTO product_import_processes (import_process_id, product_id) VALUES
        (1, 9), (1, 7), (1, 7), (2, 8);
    )sql");
  }

  void exec(const std::string& sql) {
    auto c = connect();
    ASSERT_TRUE(c.exec(sql)) << sql;
  }

  // The four flags of a product as "merch teepublic redbubble tiktokshop".
  std::string flags(int id) {
    return scalar(
        "SELECT merch_uploaded || teepublic_uploaded || redbubble_uploaded || "
        "tiktokshop_uploaded FROM products WHERE id = " +
        std::to_string(id));
  }
};

TEST_F(UploadMarks, EachToggleSetsItsOwnFlagToTheValueGiven) {
  struct Case {
    const char* command;
    const char* key;
    const char* set;  // the flags of product 8 after setting it
  } cases[] = {{"toggle_merch_uploaded", "merch_uploaded", "1000"},
               {"toggle_teepublic_uploaded", "teepublic_uploaded", "0100"},
               {"toggle_redbubble_uploaded", "redbubble_uploaded", "0010"},
               // The interface sends the TikTok Shop flag under the TeePublic key.
               {"toggle_tiktokshop_uploaded", "teepublic_uploaded", "0001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    for (bool value : {true, true, false, false}) {
      auto answer = call(c.command, json{{"product_id", 8}, {c.key, value}});
      ASSERT_TRUE(answer.resolved) << answer.error();
      EXPECT_TRUE(answer.value.is_null());
      EXPECT_EQ(flags(8), value ? c.set : "0000");
    }
    ASSERT_TRUE(call(c.command, json{{"product_id", 8}, {c.key, true}}).resolved);
    EXPECT_NE(scalar("SELECT updated_at FROM products WHERE id = 8"), "2024-01-01 00:00:00");
    exec(
        "UPDATE products SET merch_uploaded = 0, teepublic_uploaded = 0, "
        "redbubble_uploaded = 0, tiktokshop_uploaded = 0 WHERE id = 8");
    auto absent = call(c.command, json{{"product_id", 99}, {c.key, true}});
    EXPECT_TRUE(absent.resolved && absent.value.is_null());
    EXPECT_EQ(flags(7) + flags(9), "00000000");
  }
}

TEST_F(UploadMarks, CountsOfAFolderWithoutReadingItsProductsOrImages) {
  exec(R"sql(
    UPDATE products SET merch_uploaded = 1 WHERE id IN (7, 8);
    UPDATE products SET teepublic_uploaded = 1 WHERE id IN (7, 9);
    INSERT INTO merch_product_metadata (product_id) VALUES (7), (7), (8);
    -- Counting reads neither the products' images nor their other columns.
    DROP TABLE images;
  )sql");
  struct Case {
    const char* command;
    int counts[3];  // folders 1, 2 and 3
  } cases[] = {
      // Rows of products joined with their links: the product linked twice counts twice.
      {"count_products_by_import_progress_id", {3, 1, 0}},
      // Distinct products.
      {"count_uploaded_merch_by_import_progress_id", {1, 1, 0}},
      {"count_uploaded_teepublic_by_import_progress_id", {2, 0, 0}},
      {"count_merch_metadata_by_import_progress_id", {1, 1, 0}},
      {"count_teepublic_metadata_by_import_progress_id", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (int folder : {1, 2, 3, 999}) {
      auto answer = call(c.command, json{{"import_process_id", folder}});
      ASSERT_TRUE(answer.resolved) << c.command << ": " << answer.error();
      EXPECT_EQ(answer.value, folder == 999 ? 0 : c.counts[folder - 1])
          << c.command << " " << folder;
    }
  }
}

TEST_F(UploadMarks, AFolderCountAnswersAsTheProductListWhenItsStatementFails) {
  const char* commands[] = {"count_products_by_import_progress_id",
                            "count_uploaded_merch_by_import_progress_id",
                            "count_uploaded_teepublic_by_import_progress_id",
                            "count_merch_metadata_by_import_progress_id",
                            "count_teepublic_metadata_by_import_progress_id"};
  // Without its link table no folder has a product that can be read: every count is 0.
  exec("DROP TABLE product_import_processes");
  for (const char* command : commands) {
    auto answer = call(command, json{{"import_process_id", 1}});
    ASSERT_TRUE(answer.resolved) << command << ": " << answer.error();
    EXPECT_EQ(answer.value, 0) << command;
  }
  // A count that fails by itself still says so.
  exec("DROP TABLE merch_product_metadata");
  EXPECT_EQ(
      call("count_merch_metadata_by_import_progress_id", json{{"import_process_id", 1}}).error(),
      "Query error: no such table: merch_product_metadata");
}
