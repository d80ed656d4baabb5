/*
 * Runs commands by name through `call` and compares what they answer: resolved or not, the value,
 * and the exact text of an error. The tests begin with the command table itself, go on to the
 * decoding of arguments, and end with what handlers answer when they throw, when workers are busy
 * and when the database cannot be opened. Decoding errors all begin with "invalid args", and the
 * tests rely on that prefix to tell a refused argument from a handler that failed later. The last
 * test points the shared catalogue location at a path that cannot be opened, so the calls after
 * that assignment depend on it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "dispatch/pool.hpp"
#include "dispatch/table.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

namespace {

// `rfind` with position 0 can match only at the start, so this is a prefix test. A handler that
// fails after its arguments were decoded gives false here, as does a command that resolves.
bool is_decoding_rejection(const testing_support::Answered& a) {
  return !a.resolved && a.error().rfind("invalid args", 0) == 0;
}

}  // namespace

// Adds nothing to its base. The test of failure policies uses the base's `dir_` to build a path
// for the catalogue.
class Dispatch : public testing_support::MigratedDb {};

// The four totals check each other: 74 rows that are sync or stub and 33 that are async or serial
// make 107, the size of the table, so no row has a mode outside these four. With 5 stubs, 69 rows
// are plain sync. The set drops repeated names, so 107 names also means that no name occurs twice.
// A new command changes the table size, the name count and one of the mode counts.
TEST_F(Dispatch, TableHoldsEveryCommandOnceWithItsMode) {
  const auto& table = dispatch::command_table();
  std::set<std::string> names;
  size_t sync = 0, async = 0, stubs = 0;
  for (const auto& row : table) {
    names.insert(row.name);
    if (row.mode == dispatch::Mode::sync) ++sync;
    if (row.mode == dispatch::Mode::stub) ++stubs;
    // Serial rows are counted together with the async ones, so moving a row between these two
    // modes does not change the totals.
    if (row.mode == dispatch::Mode::async || row.mode == dispatch::Mode::serial) ++async;
  }
  EXPECT_EQ(table.size(), 107u);
  EXPECT_EQ(names.size(), 107u);
  EXPECT_EQ(sync + stubs, 74u);
  EXPECT_EQ(stubs, 5u);
  EXPECT_EQ(async, 33u);
}

// Calls the commands in the table with an empty object and works out the expected message from the
// row's own key list. Keys are decoded in that order, so the first required one is the one named.
TEST_F(Dispatch, EmptyArgumentsNameTheFirstRequiredKey) {
  // Only two commands begin with optional keys; every other one names its first key.
  const std::map<std::string, std::string> first_required = {{"create_ai_prompt", "llm"},
                                                             {"update_setting", "gpm_url"}};
  for (const auto& row : dispatch::command_table()) {
    // It would reach the upload server's fixed port, which the program tests hold.
    if (row.name == "check_upload_api") continue;
    auto answer = call(row.name, json::object());
    // A row without keys has nothing to decode. Its handler may still fail for reasons of its own,
    // so only a decoding rejection is ruled out.
    if (row.keys.empty()) {
      EXPECT_FALSE(is_decoding_rejection(answer)) << row.name << ": " << answer.error();
      continue;
    }
    // `row.keys[0]` is right only when the first key is required. For the two commands in the map
    // an absent leading key is accepted, and decoding goes on to the key given there.
    auto special = first_required.find(row.name);
    const std::string& key = special == first_required.end() ? row.keys[0] : special->second;
    EXPECT_EQ(answer.error(), "invalid args `" + key + "` for command `" + row.name +
                                  "`: command " + row.name + " missing required key " + key);
  }
  // The loop above takes its expectation from the rows, so it would follow a row whose keys were
  // reordered or renamed. These names are written out and would not.
  struct Case {
    const char* command;
    const char* key;
  } cases[] = {{"get_product", "product_id"},
               {"create_ai_prompt", "llm"},
               {"update_setting", "gpm_url"},
               {"query_products", "search_term"},
               {"import_designs", "import_name"},
               {"update_products", "product_ids"},
               {"query_antidetect_profiles", "search_term"},
               {"start_resize_images", "input_folder"},
               {"upload_import_process_to_tiktokshop", "import_process_id"}};
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.command, json::object()).error(),
              std::string("invalid args `") + c.key + "` for command `" + c.command +
                  "`: command " + c.command + " missing required key " + c.key);
  }
  // Arguments that are not an object: every key is missing.
  EXPECT_EQ(call("get_product", json::array({1})).error(),
            "invalid args `product_id` for command `get_product`: command get_product missing "
            "required key product_id");
}

// Lookup neither folds case nor trims: "Get_Product" and "get_product " both miss although
// get_product exists. The message repeats the name just as it was given.
TEST_F(Dispatch, UnknownNamesAreRejectedByExactMatch) {
  for (const char* name :
       {"update_title", "get_all_ai_prompts", "query_tags", "Get_Product", "get_product ", ""}) {
    auto answer = call(name, json::object());
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.error(), std::string("command ") + name + " not found");
  }
}

// Each stub is called three times: with a good argument, with one of the wrong kind and with none.
// A stub thus still refuses bad input like a finished command, and answers null only after
// decoding. The list {1, "2"} shows that one wrong element refuses the whole array.
TEST_F(Dispatch, StubsAnswerNullOnceTheirArgumentDecodes) {
  struct Case {
    const char* command;
    json good;
    json bad;
  } cases[] = {
      {"update_amz_metadata", {{"product_id", 1}}, {{"product_id", "1"}}},
      {"import_product_from_gpmcrawler_output", {{"folder_path", "/x"}}, {{"folder_path", 1}}},
      {"query_designs", {{"design_id", 2}}, {{"design_id", nullptr}}},
      {"get_design", {{"design_id", 3}}, {{"design_id", 1.5}}},
      {"create_mockups", {{"product_ids", json::array()}}, {{"product_ids", {1, "2"}}}},
  };
  for (const auto& c : cases) {
    auto ok = call(c.command, c.good);
    EXPECT_TRUE(ok.resolved) << c.command << ": " << ok.error();
    EXPECT_TRUE(ok.value.is_null());
    EXPECT_TRUE(is_decoding_rejection(call(c.command, c.bad))) << c.command;
    EXPECT_TRUE(is_decoding_rejection(call(c.command, json::object()))) << c.command;
  }
}

// The expected texts separate a wrong type from a value out of range: 5.0 is an "invalid type" for
// i32, while 2147483648, one past the largest i32, is an "invalid value". The lowest i32,
// -2147483648, passes, and an unknown key beside it is ignored. An optional key may be absent or
// null, but a wrong type in it is still refused. An element of `product_params` may be an object
// or an array holding title and images in that order.
TEST_F(Dispatch, ArgumentKindsAcceptAndRefuseByTheirRules) {
  struct Case {
    const char* command;
    const char* args;
    const char* rejection;  // nullptr: decoding accepts it
  } cases[] = {
      {"get_product", R"({"product_id": 5.0})",
       "invalid args `product_id` for command `get_product`: invalid type: floating point `5.0`, "
       "expected i32"},
      {"get_product", R"({"product_id": "5"})",
       "invalid args `product_id` for command `get_product`: invalid type: string \"5\", "
       "expected i32"},
      {"get_product", R"({"product_id": true})",
       "invalid args `product_id` for command `get_product`: invalid type: boolean `true`, "
       "expected i32"},
      {"get_product", R"({"product_id": 2147483648})",
       "invalid args `product_id` for command `get_product`: invalid value: integer "
       "`2147483648`, expected i32"},
      {"get_product", R"({"product_id": null})",
       "invalid args `product_id` for command `get_product`: invalid type: null, expected i32"},
      {"get_product", R"({"product_id": -2147483648, "productId": 1})", nullptr},
      {"get_product", R"({"productId": 1})",
       "invalid args `product_id` for command `get_product`: command get_product missing "
       "required key product_id"},
      {"start_resize_images_by_import_process_id", R"({"import_process_id": 1, "max_width": -1})",
       "invalid args `max_width` for command `start_resize_images_by_import_process_id`: invalid "
       "value: integer `-1`, expected u32"},
      {"toggle_merch_uploaded", R"({"product_id": 1, "merch_uploaded": 1})",
       "invalid args `merch_uploaded` for command `toggle_merch_uploaded`: invalid type: integer "
       "`1`, expected a boolean"},
      {"toggle_tiktokshop_uploaded", R"({"product_id": 1, "tiktokshop_uploaded": true})",
       "invalid args `teepublic_uploaded` for command `toggle_tiktokshop_uploaded`: command "
       "toggle_tiktokshop_uploaded missing required key teepublic_uploaded"},
      {"update_products", R"({"product_ids": [], "new_title": null})", nullptr},
      {"update_products", R"({"product_ids": []})", nullptr},
      {"update_products", R"({"product_ids": [1], "new_title": 7})",
       "invalid args `new_title` for command `update_products`: invalid type: integer `7`, "
       "expected a string"},
      {"delete_products", R"({"product_ids": [1, 2.5]})",
       "invalid args `product_ids` for command `delete_products`: invalid type: floating point "
       "`2.5`, expected i32"},
      {"upload_import_process_to_merch",
       R"({"import_process_id": 1, "port": 9222, "antidetect_name": "a",)"
       R"( "antidetect_profile_id": "p", "merch_upload_setting_id": 1, "driver_path": "d",)"
       R"( "number_of_upload_product": 5})",
       "invalid args `port` for command `upload_import_process_to_merch`: invalid type: integer "
       "`9222`, expected a string"},
      {"import_products",
       R"({"import_path": "/p", "import_name": "x",)"
       R"( "product_params": [["t", ["a.png"]], {"title": "u", "images": []}]})",
       nullptr},
      {"import_products", R"({"import_path": "/p", "product_params": [{"title": "t"}]})",
       "invalid args `product_params` for command `import_products`: missing field `images`"},
      {"import_products",
       R"({"import_path": "/p", "product_params": [{"title": "a", "title": "b", "images": []}]})",
       "invalid args `product_params` for command `import_products`: duplicate field `title`"},
      {"import_products", R"({"import_path": "/p", "product_params": [["t"]]})",
       "invalid args `product_params` for command `import_products`: invalid length 1, expected "
       "struct FolderFiles with 2 elements"},
  };
  for (const auto& c : cases) {
    // The arguments go in as text because one case repeats the key `title`, and a json object
    // keeps only one value for each key.
    auto answer = call(c.command, std::string(c.args));
    if (c.rejection) {
      EXPECT_EQ(answer.error(), c.rejection) << c.command << " " << c.args;
    } else {
      // An accepted case may still fail in its handler, for example because no such product
      // exists, so the answer is only checked for not being a decoding rejection.
      EXPECT_FALSE(is_decoding_rejection(answer))
          << c.command << " " << c.args << ": " << answer.error();
    }
  }
}

namespace {
// `fields()` ties the json key "n" to the member, which is what lets a row decode its arguments
// into this struct.
struct ExplodeArgs {
  int32_t n{};
  static constexpr auto fields() { return std::make_tuple(models::field("n", &ExplodeArgs::n)); }
};
// The int is never returned; it only gives the handler an ordinary signature for `dispatch::sync`
// to wrap.
int explode(ExplodeArgs) {
  throw std::runtime_error("boom");
}
}  // namespace

// Builds a row by hand and runs it directly, without the table or a database. The exception must
// end as an unresolved outcome whose text joins the row's name with `what()`, and must not leave
// `run`.
TEST(DispatchRows, AThrowingHandlerStillAnswers) {
  auto row = dispatch::sync<&explode>("explode");
  // The argument has to decode, since otherwise the outcome would be a decoding rejection and
  // `explode` would never be entered.
  auto outcome = row.run(json{{"n", 1}}, db::Location{});
  EXPECT_FALSE(outcome.resolved);
  EXPECT_EQ(outcome.value, "command explode failed: boom");
}

// Fills the elastic pool with eight tasks that wait until they are released, then requires three
// commands to answer while those tasks are still held.
TEST_F(Dispatch, ShortTasksAnswerWhileLongOnesBlock) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> started = 0;
  for (int i = 0; i < 8; ++i) {
    dispatch::ElasticPool::instance().submit([&] {
      ++started;
      std::unique_lock lock(m);
      // `release` is read and written under `m`, and the predicate sends a task back to waiting if
      // it wakes before the flag is set.
      cv.wait(lock, [&] { return release; });
    });
  }
  // Taken before the first call, so the one-second bound further down covers all three calls
  // together.
  auto begin = std::chrono::steady_clock::now();
  // query_designs and get_design are both stubs, so any delay in their answers comes from
  // dispatching and not from work of their own.
  auto answer = call("query_designs", json{{"design_id", 1}});
  auto quick = call("get_design", json{{"design_id", 1}});
  EXPECT_TRUE(answer.resolved);
  // An asynchronous command while every core worker may be blocked.
  auto async_answer = call("query_mockup_settings", json::object(), std::chrono::seconds(1));
  // Only the time-limit text is ruled out. A rejection for another reason would still show that
  // the command got its turn.
  EXPECT_NE(async_answer.error(), "no answer within the time limit");
  // The checks while tasks are held are EXPECT and not ASSERT: an ASSERT would leave the function
  // on failure before the tasks are released.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
  {
    // Release comes after the time has been measured, so the eight tasks stay blocked through all
    // the calls above.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
}

// Every command that touches the catalogue, with the database out of reach: those whose row
// answers a plain value on failure give exactly that value, the others reject with their text.
TEST_F(Dispatch, FailurePoliciesOfTheRowsWhenTheDatabaseCannotBeOpened) {
  // SQLite can create a database file but not its parent folder, and no folder "missing" is made
  // here, so opening fails for the commands below.
  testing_support::test_catalogue() = {(dir_.path() / "missing" / "catalogue.sqlite").string()};
  const json ids = json{{"product_ids", {1, 2}}};
  const json product = json{{"product_id", 1}};
  const json folder = json{{"import_process_id", 1}};
  // A failed count answers the same object as an empty catalogue, with all five keys present, and
  // not null or an empty object.
  const json no_counts = json{{"total", 0},
                              {"total_merch_uploaded", 0},
                              {"total_teepublic_uploaded", 0},
                              {"total_tiktok_uploaded", 0},
                              {"total_redbubble_uploaded", 0}};
  // An entry with three values describes a command that resolves, since `rejection` then stays
  // null. In an entry with four, `answer` is only a filler and is not compared.
  struct Case {
    const char* command;
    json args;
    json answer;              // what a resolving command answers
    const char* rejection{};  // or how a rejecting one's text begins
  };
  // The rows follow a few patterns: list queries answer an empty array, the two imports answer 0,
  // and many of the deletes and toggles answer null. Reads of a single record and most of the
  // counts reject, as do the title, design colour and progress updates.
  const Case cases[] = {
      {"get_all_products_count", json::object(), no_counts},
      {"query_products", json{{"search_term", ""}, {"from_created_at", ""}, {"tag_ids", {3}}},
       json::array()},
      {"get_product_images", product, json::array()},
      {"get_product_tags", product, json::array()},
      {"get_product_categories", product, json::array()},
      {"query_import_processes", json::object(), json::array()},
      {"get_merch_metadata_by_import_progress_id", folder, json::array()},
      {"get_teepublic_metadata_by_import_progress_id", folder, json::array()},
      {"get_redbubble_metadata_by_import_progress_id", folder, json::array()},
      {"get_tiktokshop_metadata_by_import_progress_id", folder, json::array()},
      {"get_merch_metadata", product, nullptr},
      {"delete_products", ids, nullptr},
      {"create_product_tags", json{{"product_id", 1}, {"tags", {"a"}}}, nullptr},
      {"create_product_categories", json{{"product_id", 1}, {"categories", {"a"}}}, nullptr},
      {"delete_product_tag", json{{"product_tag_id", 1}}, nullptr},
      {"delete_import_processes", folder, nullptr},
      {"delete_product_import_process", json{{"import_process_id", 1}, {"product_id", 1}}, nullptr},
      {"toggle_merch_uploaded", json{{"product_id", 1}, {"merch_uploaded", true}}, nullptr},
      {"toggle_tiktokshop_uploaded", json{{"product_id", 1}, {"teepublic_uploaded", true}},
       nullptr},
      {"update_setting",
       json{{"gpm_url", ""}, {"genlogin_url", ""}, {"gologin_url", ""}, {"multilogin_url", ""}},
       nullptr},
      {"import_designs",
       json{{"import_name", "n"}, {"import_path", "/p"}, {"design_params", json::array()}}, 0},
      {"import_products", json{{"import_path", "/p"}, {"product_params", json::array()}}, 0},
      {"get_product", product, nullptr, "Error retrieving product: "},
      {"get_products_by_import_process", folder, nullptr, "Error retrieving product: "},
      {"get_import_process", folder, nullptr, "Error retrieving import process: "},
      {"count_products_by_import_progress_id", folder, nullptr, "Error retrieving product: "},
      {"count_merch_metadata_by_import_progress_id", folder, nullptr, "Error retrieving product: "},
      {"count_uploaded_merch_by_import_progress_id", folder, nullptr, "Error retrieving product: "},
      {"count_uploaded_teepublic_by_import_progress_id", folder, nullptr,
       "Error retrieving product: "},
      {"count_teepublic_metadata_by_product_ids", ids, nullptr, "Query error: "},
      {"get_amz_metadata", product, nullptr, "Error retrieving merch_metadata: "},
      {"update_redbubble_metadata", json{{"product_id", 1}, {"tags", ""}}, nullptr,
       "Error updating redbubble metadata: "},
      {"get_setting", json::object(), nullptr, "Error retrieving settings: "},
      // Saves the screens send as the seller types: a write that did not happen is told.
      {"update_products", json{{"product_ids", {1}}, {"new_title", "T"}}, nullptr,
       "Error updating products: "},
      {"update_product_title", json{{"product_id", 1}, {"new_title", "T"}}, nullptr,
       "Error updating products: "},
      {"update_products_design_color", json{{"product_ids", {1}}, {"design_color", "#FFFFFF"}},
       nullptr, "Error updating products: "},
      {"update_import_progress", json{{"import_process_id", 1}, {"title", "T"}}, nullptr,
       "Error updating import progress title: "},
  };
  for (const auto& c : cases) {
    auto answered = call(c.command, c.args);
    if (c.rejection) {
      EXPECT_FALSE(answered.resolved) << c.command;
      // Only the beginning is compared, which leaves the wording after it open.
      EXPECT_EQ(answered.error().rfind(c.rejection, 0), 0u)
          << c.command << ": " << answered.error();
    } else {
      EXPECT_TRUE(answered.resolved) << c.command << ": " << answered.error();
      // Json equality keeps null, 0 and an empty array apart, so a command that moves from one
      // plain answer to another fails here.
      EXPECT_EQ(answered.value, c.answer) << c.command;
    }
  }
}
