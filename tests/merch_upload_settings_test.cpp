// Merch upload templates through the commands the settings screen calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

// The migrated database already holds five templates with ids 1 to 5, so the first one a test
// creates gets id 6.
class MerchTemplates : public testing_support::MigratedDb {};

TEST_F(MerchTemplates, EachKeyIsItsOwnColumnInArgumentsAnswersAndTable) {
  auto seeded = call("get_merch_upload_setting", R"({"merch_upload_setting_id":1})");
  ASSERT_TRUE(seeded.resolved) << seeded.error();
  EXPECT_EQ(seeded.value["name"], "Standard Tshirt");
  EXPECT_NE(seeded.value["dark_design_setting"].get<std::string>().find("\"dark_heather\""),
            std::string::npos);
  // Comparing the answer with the column of the same name would expose dark and light texts that
  // were swapped on reading.
  EXPECT_EQ(seeded.value["dark_design_setting"],
            scalar("SELECT dark_design_setting FROM merch_upload_settings WHERE id = 1"));

  // The setting texts are stored as they come, without being parsed, so "{not json" is accepted.
  // The answer lists light before dark although the arguments give dark first.
  auto created =
      call("create_merch_upload_setting",
           R"({"name":"T","dark_design_setting":"A","light_design_setting":"{not json"})");
  ASSERT_TRUE(created.resolved) << created.error();
  EXPECT_EQ(created.value.dump(),
            R"({"id":6,"name":"T","light_design_setting":"{not json","dark_design_setting":"A"})");
  EXPECT_EQ(scalar("SELECT dark_design_setting || '|' || light_design_setting FROM "
                   "merch_upload_settings WHERE id = 6"),
            "A|{not json");
  EXPECT_EQ(call("query_merch_upload_settings", "{}").value.size(), 6u);
}

TEST_F(MerchTemplates, UpdateChangesOnlyTheGivenTexts) {
  // The cases run in order on the same row, so each expected answer includes the changes made
  // before it. A null text counts as not given: dark stays "A" in the second case.
  struct Case {
    const char* args;
    const char* answer;  // "null": refused, nothing changed
  } cases[] = {
      {R"({"merch_upload_setting_id":6,"name":"N"})",
       R"({"id":6,"name":"N","light_design_setting":"B","dark_design_setting":"A"})"},
      {R"({"merch_upload_setting_id":6,"dark_design_setting":null,"light_design_setting":"L"})",
       R"({"id":6,"name":"N","light_design_setting":"L","dark_design_setting":"A"})"},
      {R"({"merch_upload_setting_id":6,"dark_design_setting":"D"})",
       R"({"id":6,"name":"N","light_design_setting":"L","dark_design_setting":"D"})"},
      {R"({"merch_upload_setting_id":6})", "null"},
      {R"({"merch_upload_setting_id":99,"name":"X"})", "null"},
  };
  ASSERT_TRUE(call("create_merch_upload_setting",
                   R"({"name":"T","dark_design_setting":"A","light_design_setting":"B"})")
                  .resolved);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = call("update_merch_upload_setting", c.args);
    // A refusal is still a resolved call whose value is null, both when no text is given and when
    // the id does not exist.
    ASSERT_TRUE(r.resolved) << r.error();
    EXPECT_EQ(r.value.dump(), c.answer);
  }
  // "NDL" joins name N, dark D and light L, the last accepted value of each; the two refused calls
  // left no trace.
  EXPECT_EQ(scalar("SELECT name || dark_design_setting || light_design_setting FROM "
                   "merch_upload_settings WHERE id = 6"),
            "NDL");
}

TEST_F(MerchTemplates, DeleteTellsWhetherARowWentAndAnEmptyTableListsNothing) {
  EXPECT_EQ(call("delete_merch_upload_setting", R"({"merch_upload_setting_id":99})").value, false);
  EXPECT_EQ(call("get_merch_upload_setting", R"({"merch_upload_setting_id":99})").value, nullptr);
  for (int id = 1; id <= 5; ++id) {
    // Deleting a row that exists answers true, in contrast to the false for id 99 above.
    auto r = call("delete_merch_upload_setting", json{{"merch_upload_setting_id", id}});
    EXPECT_EQ(r.value, true) << id;
  }
  EXPECT_EQ(call("get_merch_upload_setting", R"({"merch_upload_setting_id":1})").value, nullptr);
  auto all = call("query_merch_upload_settings", "{}");
  ASSERT_TRUE(all.resolved);
  // An empty table gives an empty list, which keeps it distinct from the null that an unreadable
  // table gives.
  EXPECT_EQ(all.value, json::array());
}

TEST_F(MerchTemplates, AnUnreadableDatabaseAnswersNullNotAnError) {
  auto c = connect();
  // Dropping the table makes the queries of the commands below fail while the database itself
  // still opens.
  ASSERT_TRUE(c.exec("DROP TABLE merch_upload_settings"));
  for (const char* command : {"query_merch_upload_settings", "get_merch_upload_setting",
                              "create_merch_upload_setting", "update_merch_upload_setting"}) {
    SCOPED_TRACE(command);
    // One set of arguments serves all four commands, so each receives keys it does not need.
    auto r = call(command, json{{"merch_upload_setting_id", 1},
                                {"name", "T"},
                                {"dark_design_setting", "A"},
                                {"light_design_setting", "B"}});
    ASSERT_TRUE(r.resolved) << r.error();
    EXPECT_EQ(r.value, nullptr);
  }
  // Delete answers false here too, so its caller cannot tell a failed query from a missing row.
  EXPECT_EQ(call("delete_merch_upload_setting", R"({"merch_upload_setting_id":1})").value, false);
}
