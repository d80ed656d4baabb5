#include "models/args/import_processes.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "models/args/mockups.hpp"
#include "services/import_process_service.hpp"
#include "services/query_import_processes_service.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

namespace ips = services::import_process_service;

namespace {

std::string local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace

// Folders 1 (product 7 linked twice), 2 (no products) and 3 (products 7 and 8), created a day
// apart; product 9 belongs to no folder.
class ImportProcesses : public testing_support::MigratedDb {
 protected:
  void SetUp() override {
    MigratedDb::SetUp();
    auto c = connect();
    ASSERT_TRUE(c.exec(R"sql(
      INSERT INTO products (id, title) VALUES (7, 'Cat'), (8, 'Dog'), (9, 'Fox');
      INSERT INTO import_processes (id, note, import_path, created_at) VALUES
        (1, 'First', '/in/1', '2024-05-01 10:00:00'),
        (2, 'Empty', '/in/2', '2024-05-02 10:00:00'),
        (3, 'Third', '/in/3', '2024-05-03 10:00:00');
      INSERT INTO product_import_processes (import_process_id, product_id) VALUES
        (1, 7), (1, 7), (3, 7), (3, 8);
    )sql"));
  }

  std::vector<std::string> listed_ids_and_counts() {
    auto answer = call("query_import_processes", json::object());
    EXPECT_TRUE(answer.resolved) << answer.error();
    std::vector<std::string> out;
    for (const auto& entry : answer.value) {
      out.push_back(entry[0]["id"].dump() + ":" + entry[1].dump() +
                    (entry[0]["deleted"].get<bool>() ? " deleted" : ""));
    }
    return out;
  }
};

TEST_F(ImportProcesses, ListPairsEachFolderWithItsLinkCountNewestFirst) {
  EXPECT_EQ(listed_ids_and_counts(), (std::vector<std::string>{"3:2", "2:0", "1:2"}));

  auto answer = call("query_import_processes", json::object());
  ASSERT_EQ(answer.value[2].size(), 2u);
  EXPECT_EQ(answer.value[2][0]["note"], "First");
  EXPECT_EQ(answer.value[2][0]["import_path"], "/in/1");
}

TEST_F(ImportProcesses, DeletedFolderStaysListedInItsPlace) {
  for (int round = 0; round < 2; ++round) {
    auto answer = call("delete_import_processes", R"({"import_process_id": 2})");
    EXPECT_TRUE(answer.resolved);
    EXPECT_TRUE(answer.value.is_null());
  }
  EXPECT_EQ(listed_ids_and_counts(), (std::vector<std::string>{"3:2", "2:0 deleted", "1:2"}));
  EXPECT_EQ(call("get_import_process", R"({"import_process_id": 2})").value["deleted"], true);
}

TEST_F(ImportProcesses, UnknownFolderAnswersNullZeroOrRecordNotFound) {
  auto read = call("get_import_process", R"({"import_process_id": 999})");
  EXPECT_TRUE(read.resolved);
  EXPECT_TRUE(read.value.is_null());

  auto count = call("count_products_by_import_progress_id", R"({"import_process_id": 999})");
  EXPECT_TRUE(count.resolved);
  EXPECT_EQ(count.value, 0);

  auto deleted = call("delete_import_processes", R"({"import_process_id": 999})");
  EXPECT_TRUE(deleted.resolved);
  EXPECT_TRUE(deleted.value.is_null());
  // A rename that stored nothing says so, for the screen to tell the seller.
  auto renamed = call("update_import_progress", R"({"import_process_id": 999, "title": "x"})");
  EXPECT_FALSE(renamed.resolved);
  EXPECT_EQ(renamed.error(), "Error updating import progress title: Record not found");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM import_processes"), "3");
}

TEST_F(ImportProcesses, RenameStoresTheTitleExactly) {
  const std::string title = "It's `odd`; -- name";
  auto answer = call("update_import_progress", json{{"import_process_id", 1}, {"title", title}});
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_EQ(scalar("SELECT note FROM import_processes WHERE id = 1"), title);
  EXPECT_EQ(call("get_import_process", R"({"import_process_id": 1})").value["note"], title);
}

TEST_F(ImportProcesses, ProductCountFollowsTheLinks) {
  EXPECT_EQ(call("count_products_by_import_progress_id", R"({"import_process_id": 1})").value, 2);
  EXPECT_EQ(call("count_products_by_import_progress_id", R"({"import_process_id": 2})").value, 0);
}

TEST_F(ImportProcesses, RemovingAProductTakesOnlyItsLinksToThatFolder) {
  testing::internal::CaptureStdout();
  auto removed =
      call("delete_product_import_process", R"({"import_process_id": 1, "product_id": 7})");
  auto not_member =
      call("delete_product_import_process", R"({"import_process_id": 2, "product_id": 9})");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(removed.value.is_null());
  EXPECT_TRUE(not_member.value.is_null());

  EXPECT_EQ(column("SELECT import_process_id || '-' || product_id FROM product_import_processes "
                   "ORDER BY id"),
            (std::vector<std::string>{"3-7", "3-8"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM products"), "3");
}

TEST_F(ImportProcesses, BookkeepingWritesStoreTheirValueAndAnswerTheRow) {
  auto catalogue = connect();
  struct Case {
    const char* column;
    std::function<kestrune::Result<models::ImportProcess>(int32_t)> write;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"uploading_merch",
       [&](int32_t id) { return ips::update_uploading_merch(catalogue, id, true); }, "1"},
      {"uploading_teepublic",
       [&](int32_t id) { return ips::update_uploading_teepublic(catalogue, id, true); }, "1"},
      {"uploading_redbubble",
       [&](int32_t id) { return ips::update_uploading_redbubble(catalogue, id, true); }, "1"},
      {"number_of_upload_product",
       [&](int32_t id) { return ips::update_number_of_upload_product(catalogue, id, -3); }, "-3"},
      {"upload_merch_setting_id",
       [&](int32_t id) { return ips::update_upload_merch_setting_id(catalogue, id, 4); }, "4"},
      {"mockup_group_name || '|' || mockup_id || '|' || mockup_output_folder",
       [&](int32_t id) {
         return ips::update_mockup_setting(catalogue, {.import_process_id = id,
                                                       .group_name = "Tees",
                                                       .mockup_id = 12,
                                                       .output_folder = "/out"});
       },
       "Tees|12|/out"},
  };
  for (const auto& c : cases) {
    auto row = c.write(3);
    ASSERT_TRUE(row) << c.column << ": " << row.error();
    EXPECT_EQ(row->id, 3);
    EXPECT_EQ(scalar(std::string("SELECT ") + c.column + " FROM import_processes WHERE id = 3"),
              c.stored);
    auto missing = c.write(999);
    ASSERT_FALSE(missing) << c.column;
    EXPECT_EQ(missing.error(), "Error updating import progress title: Record not found");
  }
  // The flags go back down, as at the end of a run or at exit.
  ASSERT_TRUE(ips::update_uploading_merch(catalogue, 3, false));
  EXPECT_FALSE(ips::update_uploading_teepublic(catalogue, 3, false)->uploading_merch);
  EXPECT_EQ(scalar("SELECT uploading_merch || uploading_teepublic || uploading_redbubble "
                   "FROM import_processes WHERE id = 3"),
            "001");
}

TEST_F(ImportProcesses, ProfileRecordingsStoreTheProfileRowIdNotTheManagerId) {
  auto c = connect();
  ASSERT_TRUE(c.exec(R"sql(
    INSERT INTO antidetect_profiles (id, profile_id, name, created_at, antidetect_name,
      antidetect_profile_id) VALUES
      (21, 1, 'A', '2024-01-01 00:00:00', 'gpm', 'mgr-a'),
      (22, 2, 'B', '2024-01-01 00:00:00', 'gpm', 'mgr-b'),
      (23, 3, 'B again', '2024-01-01 00:00:00', 'genlogin', 'mgr-b');
  )sql"));
  using Record =
      kestrune::Result<models::ImportProcess> (*)(db::Connection&, int32_t, const std::string&);
  const std::vector<std::pair<const char*, Record>> cases = {
      {"merch_uploaded_antidetect_profile_id", ips::update_merch_uploaded_antidetect_profile_id},
      {"teepublic_uploaded_antidetect_profile_id",
       ips::update_teepublic_uploaded_antidetect_profile_id},
      {"redbubble_uploaded_antidetect_profile_id",
       ips::update_redbubble_uploaded_antidetect_profile_id},
      {"tiktokshop_uploaded_antidetect_profile_id",
       ips::update_tiktokshop_uploaded_antidetect_profile_id},
  };
  const std::string read_back = " FROM import_processes WHERE id = 1";
  for (const auto& [column, record] : cases) {
    testing::internal::CaptureStdout();
    auto row = record(c, 1, "mgr-b");
    auto unknown = record(c, 1, "mgr-zz");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mgr-b\nmgr-zz\n") << column;
    ASSERT_TRUE(row) << column << ": " << row.error();
    EXPECT_FALSE(unknown) << column;
    // When two rows carry the manager id the lower row id is the one recorded.
    EXPECT_EQ(scalar(std::string("SELECT ") + column + read_back), "22") << column;

    auto missing_process = record(c, 999, "mgr-a");
    ASSERT_FALSE(missing_process);
    EXPECT_EQ(missing_process.error(),
              std::string("Error updating ") + column + ": Record not found");
  }
}

TEST_F(ImportProcesses, UploadCountGoesOnOnlyWhileTheStoredDateIsTodaysLocalDate) {
  struct Case {
    const char* stored_date;  // nullptr: no counted upload yet
    int count_before;
    const char* count_after;
  };
  const std::string today = local_date_today();
  const std::string today_morning = today + " 00:00:00";
  const std::vector<Case> cases = {
      {nullptr, 4, "1"},
      {today_morning.c_str(), 4, "5"},
      {"2000-01-01 12:00:00", 4, "1"},
  };
  for (const auto& c : cases) {
    auto db = connect();
    ASSERT_TRUE(
        db.run("UPDATE import_processes SET today_upload_count_teepublic = ?, "
               "last_upload_teepublic_date = ? WHERE id = 1",
               {int64_t{c.count_before},
                c.stored_date ? db::Value{std::string(c.stored_date)} : db::Value{}}));
    ASSERT_TRUE(ips::update_upload_count(db, 1));
    EXPECT_EQ(scalar("SELECT today_upload_count_teepublic FROM import_processes WHERE id = 1"),
              c.count_after)
        << (c.stored_date ? c.stored_date : "none");
    EXPECT_NE(scalar("SELECT last_upload_teepublic_date FROM import_processes WHERE id = 1"),
              c.stored_date ? c.stored_date : "NULL");
  }
  auto catalogue = connect();
  EXPECT_FALSE(ips::update_upload_count(catalogue, 999));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM import_processes"), "3");
}
