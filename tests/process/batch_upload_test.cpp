// The batch upload runs through the whole program: kestrune-invoke on a scratch catalogue, the
// stand-in upload server on its fixed port and a stand-in profile manager.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "process/support.hpp"
#include "process/upload_program.hpp"
#include "support/fake_service.hpp"
#include "support/temp_db.hpp"

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The keys of a raw query, in the order they were sent.
std::vector<std::string> keys_of(const std::string& query) {
  // Splits on '&' and cuts each part at its first '='. "a=1&b" gives "a", then start moves to 4
  // and gives "b", which has no '=' and is kept whole.
  std::vector<std::string> keys;
  size_t start = 0;
  // The test is <= so that an empty query, or one ending in '&', still yields an empty last key
  // instead of hiding it. The last pair sets start to size + 1, which ends the loop.
  while (start <= query.size()) {
    auto end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    auto pair = query.substr(start, end - start);
    keys.push_back(pair.substr(0, pair.find('=')));
    start = end + 1;
  }
  return keys;
}

// Fixture for whole-program runs: import process 1 and the antidetect profile u-1 are in the
// database, the upload server is running, and a fake profile manager records what it is asked.
// Tests add products, optionally script the server, invoke a command, then compare its answer, the
// request log and the database.
class BatchUpload : public process_tests::UploadProgram {
 protected:
  void SetUp() override {
    // The migrated tables must exist before the rows below can be inserted.
    MigratedDb::SetUp();
    start_server();
    // The name gpm and the id u-1 must match what merch_args and run_args send, and closed() looks
    // for the close request of this same profile.
    exec(R"sql(
      INSERT INTO antidetect_profiles (profile_id, name, status, created_at, antidetect_name,
                                       antidetect_profile_id)
        VALUES (5, 'P', 'running', '2025-01-01 10:00:00', 'gpm', 'u-1');
      INSERT INTO import_processes (id, note, import_path) VALUES (1, 'F', '/f');
    )sql");
  }

  std::string manager_base() const override { return manager_.base(); }

  // Products linked to import process 1.
  void add_product(int id, const std::string& columns, const std::string& values) {
    // Columns and values are pasted in as SQL, so callers quote their own text and write NULL
    // bare. The columns may not be empty, because a comma always follows id. The second statement
    // puts the product into process 1, which is the process each run names.
    exec("INSERT INTO products (id, " + columns + ") VALUES (" + std::to_string(id) + ", " +
         values +
         "); INSERT INTO product_import_processes (import_process_id, product_id) VALUES "
         "(1, " +
         std::to_string(id) + ");");
  }

  // Rules tried in order; each answer of `times` 1 is gone once used.
  void script(const json& rules) {
    // A failed ASSERT returns from this helper only, so the calling test would go on without its
    // rules.
    ASSERT_EQ(process_tests::http("PUT", process_tests::kUploadServerBase + "/__control/rules", {},
                                  rules.dump())
                  .status,
              200);
  }

  // Being used up after one request is what lets two rules for the same path answer two successive
  // products differently.
  static json answer_once(const std::string& path, const std::string& message, bool success) {
    return {{"path", path}, {"times", 1}, {"body", {{"success", success}, {"message", message}}}};
  }

  // A number of -1 sends every product, 0 sends none, and a number above the count of products
  // sends what there is. Setting 1 is a template the tests find in the migrated database.
  json merch_args(int number, int setting = 1) {
    return {{"import_process_id", 1},
            {"port", "9222"},
            {"antidetect_name", "gpm"},
            {"antidetect_profile_id", "u-1"},
            {"merch_upload_setting_id", setting},
            {"driver_path", "/drv"},
            {"number_of_upload_product", number}};
  }

  // The same arguments without the template id, for the commands that take none. The TikTok Shop
  // case also drops the number and adds a clone_url.
  json run_args(int number) {
    return {{"import_process_id", 1},   {"port", "9222"},
            {"antidetect_name", "gpm"}, {"antidetect_profile_id", "u-1"},
            {"driver_path", "/drv"},    {"number_of_upload_product", number}};
  }

  // Looks through everything the manager has received since the last forget(), so a test that
  // loops over several runs has to call forget() before each one.
  bool closed() {
    for (const auto& r : manager_.received())
      if (r.target == process_tests::kCloseProfileU1) return true;
    return false;
  }

  // Three products with Merch listings: 3, 2, 1 newest first.
  void add_merch_products(const std::vector<std::string>& colours) {
    // Product 1 takes the first colour, and the runs send the highest id first, so the last colour
    // in the list is sent first. Each colour is an SQL literal: "'#000000'" with its inner quotes,
    // or "NULL".
    for (int id = 1; id <= static_cast<int>(colours.size()); ++id) {
      add_product(id, "link, design_color",
                  "'/d/" + std::to_string(id) + ".png', " + colours[id - 1]);
      // Only title and brand are filled in, which is why the tests see an empty description in the
      // request.
      exec("INSERT INTO merch_product_metadata (product_id, title, brand) VALUES (" +
           std::to_string(id) + ", 'T" + std::to_string(id) + "', 'B')");
    }
  }

  // Answers every request with status 200 and an empty JSON object, and keeps the requests for
  // closed() to search.
  testing_support::FakeService manager_{{200, {{"Content-Type", "application/json"}}, "{}"}};
};

}  // namespace

TEST_F(BatchUpload, MerchSendsEachProductWithItsClassTemplateTextAndResetThenClosesTheProfile) {
  add_merch_products({"'#FFFFFF'", "'#000000'", "'#000000'"});
  // Five are asked for and three exist, so the number is an upper limit and the run still
  // succeeds.
  auto r = invoke("upload_import_process_to_merch", merch_args(5));
  ASSERT_EQ(r.exit_code, 0) << r.answer;
  EXPECT_EQ(r.answer, R"({"tried":3,"uploaded":3,"reason":null})");
  // The template texts are read from the database instead of being written out here, so the test
  // holds whatever text the migrations put in row 1.
  auto light = scalar("SELECT light_design_setting FROM merch_upload_settings WHERE id = 1");
  auto dark = scalar("SELECT dark_design_setting FROM merch_upload_settings WHERE id = 1");
  // Products 3 and 2 are black and go out as Light, product 1 is white and goes out as Dark. The
  // reset is true for the first product and whenever the class differs from the one before, hence
  // true, false, true.
  struct Sent {
    std::string title, bg, reset, setting;
  } expected[] = {{"T3", "Light", "true", light},
                  {"T2", "Light", "false", light},
                  {"T1", "Dark", "true", dark}};
  auto log = requests();
  // Must stop the test on a mismatch, since the loop below indexes three entries.
  ASSERT_EQ(log.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& p = log[i]["params"];
    EXPECT_EQ(log[i]["path"], "/api/v1/upload_merch");
    // The raw query is used here because it shows the order the parameters were sent in; the
    // values are then looked up by name.
    EXPECT_EQ(keys_of(log[i]["query"]),
              (std::vector<std::string>{"remote_debug_address", "title", "description", "bullet_1",
                                        "bullet_2", "brand", "bg_color", "upload_setting",
                                        "design_url", "driver_path", "reset_setting"}));
    EXPECT_EQ(p["remote_debug_address"], "localhost:9222");
    EXPECT_EQ(p["title"], expected[i].title);
    EXPECT_EQ(p["bg_color"], expected[i].bg);
    EXPECT_EQ(p["reset_setting"], expected[i].reset);
    EXPECT_EQ(p["upload_setting"], expected[i].setting);
    EXPECT_EQ(p["driver_path"], "/drv");
    EXPECT_EQ(p["description"], "");
  }
  EXPECT_EQ(column("SELECT merch_uploaded FROM products ORDER BY id"),
            (std::vector<std::string>{"1", "1", "1"}));
  // Reads, in order: three uploads counted, the uploading flag cleared, template 1, the requested
  // number 5 and not the three sent, and the profile reference. That last value is 1, not the
  // profile_id of 5 from SetUp, so storing the wrong column would show.
  EXPECT_EQ(scalar("SELECT today_upload_count_teepublic || '|' || uploading_merch || '|' || "
                   "upload_merch_setting_id || '|' || number_of_upload_product || '|' || "
                   "merch_uploaded_antidetect_profile_id FROM import_processes"),
            "3|0|1|5|1");
  EXPECT_TRUE(closed());
  EXPECT_NE(r.out.find("end loop\n"), std::string::npos);
}

TEST_F(BatchUpload, MerchDecidesTheClassFromTheDesignColour) {
  // Newest first: 4 (NULL), 3 (empty), 2 (unreadable), 1 (white).
  add_merch_products({"'#FFFFFF'", "'zz'", "''", "NULL"});
  auto r = invoke("upload_import_process_to_merch", merch_args(-1));
  ASSERT_EQ(r.exit_code, 0) << r.answer;
  std::vector<std::string> classes;
  for (const auto& request : requests()) classes.push_back(request["params"]["bg_color"]);
  // Only NULL falls in the Light class here. Empty and unreadable text are not treated like a
  // missing colour: they share the Dark class with white.
  EXPECT_EQ(classes, (std::vector<std::string>{"Light", "Dark", "Dark", "Dark"}));
}

TEST_F(BatchUpload, ATemplateSavedByTheInterfaceSendsItsDarkTextWithDarkDesigns) {
  add_merch_products({"'#FFFFFF'"});
  // Two different texts are needed so that swapping the dark and light columns, on saving or on
  // sending, would change the result.
  auto created =
      invoke("create_merch_upload_setting",
             {{"name", "T"}, {"dark_design_setting", "A"}, {"light_design_setting", "B"}});
  ASSERT_EQ(created.exit_code, 0) << created.answer;
  EXPECT_EQ(created.answer,
            R"({"id":6,"name":"T","light_design_setting":"B","dark_design_setting":"A"})");
  // Uses the id 6 that the create command just answered. The white design is classed Dark, so the
  // dark text "A" must be sent and not "B".
  ASSERT_EQ(invoke("upload_import_process_to_merch", merch_args(1, 6)).answer,
            R"({"tried":1,"uploaded":1,"reason":null})");
  auto log = requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["params"]["bg_color"], "Dark");
  EXPECT_EQ(log[0]["params"]["upload_setting"], "A");
}

TEST_F(BatchUpload, EachRunEndsOnlyOnItsOwnMessages) {
  // The second product's answer is scripted; the others are listed. A run that goes on to its
  // end (answer "") answers that it uploaded two of the three it sent, and why not the third.
  const std::string account = "Account đạt giới hạn";
  const std::string profile = "Lỗi kết nối với Antidetect Profile";
  // An answer is given only where the message ends the run. Such a run sends 2 and marks 1, the
  // first product; one that goes on sends 3 and marks 2. A limit message still closes the profile,
  // while a browser failure leaves it open. The variants with a trailing space or a small first
  // letter show that the whole message must match exactly.
  struct Case {
    std::string command, message, answer;
    size_t sent;
    int marked;
    bool closed;
  } cases[] = {
      {"merch", "Upload reached design limit", account, 2, 1, true},
      {"merch", "Upload reached limit per day", account, 2, 1, true},
      {"merch", "Upload reached design limit ", "", 3, 2, true},
      {"merch", "upload reached limit per day", "", 3, 2, true},
      {"merch", "Failed to launch browser after retries", profile, 2, 1, false},
      {"teepublic", "Upload reached limit per day", account, 2, 1, true},
      {"teepublic", "Upload reached design limit", "", 3, 2, true},
      {"teepublic", "Failed to launch browser after retries", profile, 2, 1, false},
      {"redbubble", "Upload reached limit per day", account, 2, 1, true},
      {"redbubble", "Failed to launch browser after retries", "", 3, 2, true},
      {"tiktokshop", "Upload reached limit per day", account, 2, 1, true},
      {"tiktokshop", "Failed browser", profile, 2, 1, false},
      {"tiktokshop", "Failed to launch browser after retries", "", 3, 2, true},
  };
  add_merch_products({"'#FFFFFF'", "'#FFFFFF'", "'#FFFFFF'"});
  // Each shop reads its own listing table, so all three products need a row in each for the counts
  // to be the same across commands.
  exec(R"sql(
    INSERT INTO teepublic_product_metadata (product_id, title) VALUES (1, 't'), (2, 't'), (3, 't');
    INSERT INTO redbubble_product_metadata (product_id, title) VALUES (1, 't'), (2, 't'), (3, 't');
    INSERT INTO tiktok_shop_product_metadata (product_id, title, brand, category,
      product_description_generator) VALUES (1, 't', 'b', 'c', 'g'), (2, 't', 'b', 'c', 'g'),
      (3, 't', 'b', 'c', 'g');
  )sql");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + ": " + c.message);
    // Undoes the previous case, as products already marked could be left out. The uploading flags
    // are set to 1 so that the 0 checked at the end proves that the run cleared them.
    exec(
        "UPDATE products SET merch_uploaded = 0, teepublic_uploaded = 0, redbubble_uploaded = 0, "
        "tiktokshop_uploaded = 0; UPDATE import_processes SET uploading_merch = 1, "
        "uploading_teepublic = 1, uploading_redbubble = 1");
    // The request log and the manager's record outlive a run, and both are judged per case.
    process_tests::http("DELETE", process_tests::kUploadServerBase + "/__control/log");
    manager_.forget();
    std::string path = "/api/v1/upload_" + c.command;
    // Product 3 gets the success, product 2 the message under test, and product 1, if reached, the
    // server's own default answer. Even a run that stops at product 2 has used both rules, so none
    // is left for the next case.
    script({answer_once(path, "ok", true), answer_once(path, c.message, false)});
    json args = c.command == "merch" ? merch_args(-1) : run_args(-1);
    if (c.command == "tiktokshop") {
      args.erase("number_of_upload_product");
      args["clone_url"] = "";
    }
    auto r = invoke("upload_import_process_to_" + c.command, args);
    // Dumping the message as JSON adds the quotes and escapes, so the refusal text is expected
    // back word for word as the reason.
    const std::string tally = R"({"tried":3,"uploaded":2,"reason":)" + json(c.message).dump() + "}";
    EXPECT_EQ(r.answer, c.answer.empty() ? tally : c.answer);
    EXPECT_EQ(requests().size(), c.sent);
    // The command name doubles as the column prefix, as it does for the path and the command
    // above.
    EXPECT_EQ(scalar("SELECT count(*) FROM products WHERE " + c.command + "_uploaded"),
              std::to_string(c.marked));
    EXPECT_EQ(closed(), c.closed);
    // TikTok Shop is left out because the fixture's reset sets no uploading flag for it.
    if (c.command != "tiktokshop") {
      EXPECT_EQ(scalar("SELECT uploading_" + c.command + " FROM import_processes"), "0");
    }
  }
}

TEST_F(BatchUpload, ARunWhoseEveryUploadTheServerRefusedSaysItUploadedNone) {
  add_merch_products({"'#FFFFFF'", "'#FFFFFF'", "'#FFFFFF'"});
  exec(
      "INSERT INTO teepublic_product_metadata (product_id, title) VALUES (1, 't'), (2, 't'), "
      "(3, 't')");
  // Without "times" the rule stays in force, so all three requests get the 500. The body is not
  // JSON, and the reason is made from the status instead.
  script({{{"path", "/api/v1/upload_teepublic"}, {"status", 500}, {"body", "down"}}});
  auto r = invoke("upload_import_process_to_teepublic", run_args(5));
  ASSERT_EQ(r.exit_code, 0) << r.answer;
  EXPECT_EQ(r.answer, R"({"tried":3,"uploaded":0,"reason":"Upload server answered HTTP 500"})");
  // A refused upload does not end the run: the remaining products are still tried.
  EXPECT_EQ(requests().size(), 3u);
  EXPECT_EQ(scalar("SELECT count(*) FROM products WHERE teepublic_uploaded"), "0");
  EXPECT_EQ(scalar("SELECT uploading_teepublic FROM import_processes"), "0");
  EXPECT_TRUE(closed());
}

TEST_F(BatchUpload, ANumberOfZeroSendsNothing) {
  add_merch_products({"'#FFFFFF'"});
  for (const char* command : {"merch", "teepublic", "redbubble"}) {
    SCOPED_TRACE(command);
    exec("UPDATE products SET link = '/d/1.png'");
    auto args = std::string(command) == "merch" ? merch_args(0) : run_args(0);
    EXPECT_EQ(invoke(std::string("upload_import_process_to_") + command, args).answer,
              R"({"tried":0,"uploaded":0,"reason":null})");
    // Zero is stored as given and is not taken for a missing number or for "no limit".
    EXPECT_EQ(scalar("SELECT number_of_upload_product FROM import_processes"), "0");
  }
  // The log is not cleared between the commands, so this covers all three runs.
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(closed());
}

TEST_F(BatchUpload, TeepublicAndRedbubbleSendOnlyListedLinkedTitledProductsNotYetThere) {
  // 1 is sent; 2 has no link, 3 is already there, 4 has no title, 5 has no listing.
  for (int id = 1; id <= 5; ++id)
    add_product(id, "link, design_color", id == 2 ? "NULL, NULL" : "'/d/x y.png', NULL");
  // Product 1 has two Teepublic rows, and the expected query carries 'Cat', so the first row is
  // the one used. Product 5 gets no row in either table.
  exec(R"sql(
    UPDATE products SET teepublic_uploaded = 1, redbubble_uploaded = 1 WHERE id = 3;
    INSERT INTO teepublic_product_metadata (product_id, title, main_tag, supporting_tags) VALUES
      (1, 'Cat', 'm', 's'), (1, 'later row', 'x', 'x'), (2, 'Cat', 'm', 's'), (3, 'Cat', 'm', 's'),
      (4, NULL, 'm', 's');
    INSERT INTO redbubble_product_metadata (product_id, title, tags) VALUES
      (1, 'Cat', 't1'), (2, 'Cat', 't'), (3, 'Cat', 't'), (4, NULL, 't');
  )sql");
  // The whole query is compared, so order and encoding count too: a space becomes '+', '/' becomes
  // %2F and ':' becomes %3A. The NULL colour goes out as Light, and only Teepublic sends
  // antidetect_name.
  struct Case {
    std::string command, query;
  } cases[] = {
      {"teepublic",
       "antidetect_name=gpm&remote_debug_address=localhost%3A9222&title=Cat&description=&main_"
       "tag=m&supporting_tags=s&bg_color=Light&design_url=%2Fd%2Fx+y.png&driver_path=%2Fdrv"},
      {"redbubble",
       "remote_debug_address=localhost%3A9222&title=Cat&description=&tags=t1&bg_color=Light&"
       "design_url=%2Fd%2Fx+y.png&driver_path=%2Fdrv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    process_tests::http("DELETE", process_tests::kUploadServerBase + "/__control/log");
    auto r = invoke("upload_import_process_to_" + c.command, run_args(5));
    ASSERT_EQ(r.answer, R"({"tried":1,"uploaded":1,"reason":null})");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["query"], c.query);
    // Product 3 was marked beforehand, so only 1 is new. Products 2, 4 and 5 stay unmarked because
    // they were passed over.
    EXPECT_EQ(column("SELECT id FROM products WHERE " + c.command + "_uploaded ORDER BY id"),
              (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(scalar("SELECT " + c.command +
                     "_uploaded_antidetect_profile_id || '|' || "
                     "uploading_" +
                     c.command + " FROM import_processes"),
              "1|0");
  }
  // Both shops add to this one counter despite its name: one upload from each run makes 2.
  EXPECT_EQ(scalar("SELECT today_upload_count_teepublic FROM import_processes"), "2");
}

TEST_F(BatchUpload, TiktokshopSendsTheOtherImagesOfADesignQuotedAsAList) {
  // The types matter: products 1 and 2 are designs and send their images, product 3 is a mockup
  // and must send none although it has one.
  add_product(1, "link, product_type", R"('/d/a.png', 'design')");
  add_product(2, "link, product_type", R"('/d/b.png', 'design')");
  add_product(3, "link, product_type", R"('/d/c.png', 'mockup')");
  exec(R"sql(
    INSERT INTO images (product_id, url) VALUES (1, '/d/a.png'), (1, '/d/m1.png'),
      (1, '/d/m 2.png'), (2, '/d/q"x\y.png'), (3, '/d/m3.png');
    INSERT INTO tiktok_shop_product_metadata (product_id, title, brand, category,
      product_description_generator) VALUES (1, 't', 'b', 'c', 'g'), (2, NULL, 'b', 'c', 'g'),
      (3, 't', 'b', 'c', 'g');
  )sql");
  // No number is given, and all three products are sent.
  auto r = invoke("upload_import_process_to_tiktokshop", {{"import_process_id", 1},
                                                          {"port", "9222"},
                                                          {"antidetect_name", "gpm"},
                                                          {"antidetect_profile_id", "u-1"},
                                                          {"driver_path", "/drv"},
                                                          {"clone_url", "https://c/1"}});
  ASSERT_EQ(r.answer, R"({"tried":3,"uploaded":3,"reason":null})");
  auto log = requests();
  ASSERT_EQ(log.size(), 3u);
  // Entry 0 is product 3, since the newest goes first. An empty list is sent as "[]", not as an
  // empty string.
  EXPECT_EQ(log[0]["params"]["images"], "[]");
  // The quote and the backslash in product 2's address are each escaped with a backslash, so the
  // text stays a readable list.
  EXPECT_EQ(log[1]["params"]["images"], R"(["/d/q\"x\\y.png"])");
  // A missing title is sent as empty text here, where Teepublic and Redbubble pass such a product
  // over.
  EXPECT_EQ(log[1]["params"]["title"], "");
  // Product 1 has three images, but /d/a.png is its own link and is left out. The rest are joined
  // with a comma and a space.
  EXPECT_EQ(log[2]["params"]["images"], R"(["/d/m1.png", "/d/m 2.png"])");
  EXPECT_EQ(keys_of(log[2]["query"]),
            (std::vector<std::string>{"antidetect_name", "remote_debug_address", "title", "brand",
                                      "images", "category", "clone_url",
                                      "product_description_generator", "driver_path"}));
  // Sent empty although the listing row holds 'c'.
  EXPECT_EQ(log[2]["params"]["category"], "");
  EXPECT_EQ(column("SELECT tiktokshop_uploaded FROM products ORDER BY id"),
            (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_NE(r.out.find("some: true\ntiktokshop_metadata: true\n"), std::string::npos);
}

TEST_F(BatchUpload, AServerThatCannotBeReachedEndsTheRunAtOnce) {
  add_merch_products({"'#FFFFFF'", "'#FFFFFF'", "'#FFFFFF'"});
  server_->close_stdin();
  ASSERT_TRUE(server_->wait(10s).has_value());
  auto r = invoke("upload_import_process_to_merch", merch_args(-1));
  // Unlike a refusal, which is tallied with exit code 0, a lost connection fails the command with
  // a plain text answer. The uploading flag is still cleared, but the profile is left open.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.answer, "Upload API Error");
  EXPECT_EQ(scalar("SELECT count(*) FROM products WHERE merch_uploaded"), "0");
  EXPECT_EQ(scalar("SELECT uploading_merch FROM import_processes"), "0");
  EXPECT_FALSE(closed());
}

TEST_F(BatchUpload, AServerThatGoesAwayMidRunKeepsOnlyTheUploadsItConfirmed) {
  add_merch_products({"'#FFFFFF'", "'#FFFFFF'", "'#FFFFFF'"});
  // The first request is confirmed and the second is held for 60 seconds, which leaves a request
  // pending when the server goes away.
  script({answer_once("/api/v1/upload_merch", "ok", true),
          {{"path", "/api/v1/upload_merch"}, {"delay_ms", 60000}}});
  // Needs its own thread because invoke blocks until the run is over. The polling gives up after
  // 200 waits of 50 ms, about 10 seconds, well inside the 60 second hold.
  std::thread ender([&] {
    // Ends the server once the second request is held.
    for (int i = 0; i < 200 && requests().size() < 2; ++i) std::this_thread::sleep_for(50ms);
    server_->close_stdin();
  });
  auto r = invoke("upload_import_process_to_merch", merch_args(-1));
  // A thread must be joined before it is destroyed, and joining first also means the server's
  // input has been closed before its error output is read below.
  ender.join();
  EXPECT_EQ(r.answer, "Upload API Error") << r.out << "\nthe server's error output:\n"
                                          << server_->err();
  // Product 3 went first and was confirmed, so in id order only the last is marked. The product
  // that was in flight stays at 0 and can be sent again.
  EXPECT_EQ(column("SELECT merch_uploaded FROM products ORDER BY id"),
            (std::vector<std::string>{"0", "0", "1"}));
  EXPECT_EQ(scalar("SELECT uploading_merch FROM import_processes"), "0");
}

TEST_F(BatchUpload, RunsThatCannotStartSendNothing) {
  // The NULL product type is what stops the TikTok Shop run; its image and listing are there so
  // that nothing else is missing.
  add_product(1, "link, product_type", "'/d/a.png', NULL");
  exec(R"sql(
    INSERT INTO images (product_id, url) VALUES (1, '/d/a.png');
    INSERT INTO tiktok_shop_product_metadata (product_id, title, brand, category,
      product_description_generator) VALUES (1, 't', 'b', 'c', 'g');
  )sql");
  // Template 99 does not exist, and that failure still closes the profile. The missing product
  // type is reported with the profile left open.
  struct Case {
    std::string command;
    json args;
    std::string answer;
    bool closed;
  } cases[] = {
      {"merch", merch_args(5, 99), "Error retrieving upload setting", true},
      {"tiktokshop",
       {{"import_process_id", 1},
        {"port", "9222"},
        {"antidetect_name", "gpm"},
        {"antidetect_profile_id", "u-1"},
        {"driver_path", "/drv"},
        {"clone_url", ""}},
       "Product 1 has no product type",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Without this the close request from the Merch case would be found again in the TikTok Shop
    // case, which expects none.
    manager_.forget();
    auto r = invoke("upload_import_process_to_" + c.command, c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.answer, c.answer);
    EXPECT_EQ(closed(), c.closed);
  }
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(scalar("SELECT uploading_merch FROM import_processes"), "0");
}

TEST_F(BatchUpload, MerchTellsWhichProductsItPassesOver) {
  add_merch_products({"'#FFFFFF'", "'#FFFFFF'"});
  // Product 1 loses its only listing. Product 2 keeps its titled row but gains a later one with a
  // NULL title, and the later row is the one that counts for Merch.
  exec(
      "DELETE FROM merch_product_metadata WHERE product_id = 1; INSERT INTO "
      "merch_product_metadata (product_id, title) VALUES (2, NULL)");
  auto r = invoke("upload_import_process_to_merch", merch_args(5));
  // Products passed over are not counted as tried, and they give no reason.
  EXPECT_EQ(r.answer, R"({"tried":0,"uploaded":0,"reason":null})");
  EXPECT_TRUE(requests().empty());
  // The profile, the template id, then each product; 2's newest row has no title.
  EXPECT_NE(r.out.find("u-1\n1\n2\nnil title\n1\nno merch_metadata\nend loop\n"), std::string::npos)
      << r.out;
}
