// The single-product uploads, the upload-server probes and watermark removal through the whole
// program: kestrune-invoke on a scratch catalogue, the stand-in upload server on its fixed port
// and a stand-in profile manager.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process/support.hpp"
#include "process/upload_program.hpp"
#include "support/fake_service.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

using json = nlohmann::json;
// Runs upload commands as separate processes and checks their effects from four sides: the printed
// answer, the upload server's log, the flags in the products table and the stop requests the
// profile manager received. The fixture seeds the database and holds the manager; a test calls
// start_server itself, then may script an answer, invokes a command and reads the results. The log
// and the manager's record grow across invocations, so tests that loop clear them where a count or
// an index must belong to one run.
const std::string kStart = "/api/v3/profiles/start/u-1";

// The manager lives in the test process while the command runs in its own, so the two meet through
// the address that manager_base hands to invoke. Upload server helpers need start_server to have
// run first.
class UploadCommands : public process_tests::UploadProgram {
 protected:
  void SetUp() override {
    // The scratch database has to exist before the rows below can go in. The upload server is
    // deliberately not started here, since one test first needs it absent.
    MigratedDb::SetUp();
    // Product 1 has two merch listings, and the tests expect the values of the second, "T" and
    // "B1", to be sent. Product 2 has no listing at all, which serves the failed lookup. The two
    // halves of setting 50 differ, so the request shows which one was picked.
    exec(R"sql(
      INSERT INTO antidetect_profiles (profile_id, name, status, created_at, antidetect_name,
                                       antidetect_profile_id)
        VALUES (5, 'P', 'running', '2025-01-01 10:00:00', 'gpm', 'u-1');
      INSERT INTO merch_upload_settings (id, name, light_design_setting, dark_design_setting)
        VALUES (50, 'S', '{"side":"light"}', '{"side":"dark"}');
      INSERT INTO products (id, link) VALUES (1, '/d/1.png'), (2, '/d/2.png');
      INSERT INTO merch_product_metadata (product_id, title, bullet1) VALUES (1, 'Old', 'x'),
                                                                            (1, 'T', 'B1');
      INSERT INTO teepublic_product_metadata (product_id, title, main_tag) VALUES (1, 'T', 'm');
      INSERT INTO redbubble_product_metadata (product_id, title, tags) VALUES (1, 'T', 'a, b');
    )sql");
  }

  std::string manager_base() const override { return manager_.base(); }

  // One more answer in front of the stand-in's others.
  void script(const json& answer) {
    // The answer's "path" selects the requests it applies to, and "times" set to 1 uses it up
    // after one of them, so later calls see the default again.
    ASSERT_EQ(process_tests::http("POST", process_tests::kUploadServerBase + "/__control/answers",
                                  {}, answer.dump())
                  .status,
              200);
  }

  void forget_requests() {
    process_tests::http("DELETE", process_tests::kUploadServerBase + "/__control/log");
  }

  // Compares the whole target, so a start of the profile is not counted as a close.
  int requests_to_manager(const std::string& target) {
    int n = 0;
    for (const auto& r : manager_.received()) n += r.target == target;
    return n;
  }

  // Must stay declared before manager_, whose initializer copies this pointer into its handler;
  // members are initialized in declaration order. Sharing the flag lets a test change the
  // manager's behaviour after it was built.
  std::shared_ptr<std::atomic<bool>> starts_ = std::make_shared<std::atomic<bool>>(true);
  // Starts the profile with port 9222 and driver "/drv" unless `starts_` is cleared.
  testing_support::FakeService manager_{[starts = starts_](const shell::HttpRequest& r) {
    // Whatever is not a permitted start gets status 200 with an empty object, including closes. A
    // failed start is therefore told by the missing members, not by the HTTP status.
    json body = json::object();
    if (r.target == kStart && *starts) {
      body = {{"success", true},
              {"message", "ok"},
              {"data",
               {{"remote_debugging_address", "127.0.0.1:9222"},
                {"profile_id", "u-1"},
                {"browser_location", "/b"},
                {"driver_path", "/drv"}}}};
    }
    return shell::HttpResponse{200, {{"Content-Type", "application/json"}}, body.dump()};
  }};
};

// The default 50 is the seeded setting; another number, such as 999, makes the lookup fail.
json merch_args(const std::string& bg_color, int setting = 50) {
  return {{"antidetect_profile_id_value", "u-1"},
          {"product_id_value", 1},
          {"design_url", "/d/1 a&b.png"},
          {"merch_upload_setting_id", setting},
          {"bg_color", bg_color}};
}

// Product 2 exists but has no TeePublic listing, so passing 2 reaches the missing metadata case.
json teepublic_args(int product = 1) {
  return {{"antidetect_profile_id_value", "u-1"},
          {"product_id_value", product},
          {"design_url", "/d/1.png"},
          {"bg_color", "Light"}};
}

json redbubble_args(const std::string& profile = "u-1") {
  return {{"antidetect_profile_id_value", profile},
          {"product_id_value", 1},
          {"design_url", "/d/1.png"}};
}

}  // namespace

TEST_F(UploadCommands, MerchSendsTheTemplateHalfOfItsBackgroundAndMarksAnAcceptedUpload) {
  start_server();
  auto r = invoke("upload_merch", merch_args("Dark"));
  ASSERT_TRUE((r.exit_code == 0)) << r.answer;
  EXPECT_EQ(r.answer, "null");
  auto log = requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["path"], "/api/v1/upload_merch");
  // Comparing JSON objects ignores key order but fails on a missing or extra key. Columns left
  // unset in the listing, such as description, must arrive as empty strings.
  EXPECT_EQ(log[0]["params"], (json{{"remote_debug_address", "localhost:9222"},
                                    {"title", "T"},
                                    {"description", ""},
                                    {"bullet_1", "B1"},
                                    {"bullet_2", ""},
                                    {"brand", ""},
                                    {"bg_color", "Dark"},
                                    {"upload_setting", R"({"side":"dark"})"},
                                    {"design_url", "/d/1 a&b.png"},
                                    {"driver_path", "/drv"},
                                    {"reset_setting", "false"}}));
  // The object comparison above cannot see order, so the raw query is checked for its first key
  // here and for its closing pair next.
  EXPECT_EQ(std::string(log[0]["query"]).rfind("remote_debug_address=", 0), 0u);
  EXPECT_NE(std::string(log[0]["query"]).find("&reset_setting=false"), std::string::npos);
  EXPECT_NE(r.out.find("founded antidetect profile\nstarted antidetect profile\ntrue\nDark\n"
                       "Response: {\"success\":true,\"message\":\"ok\"}\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(scalar("SELECT merch_uploaded FROM products WHERE id = 1"), "1");
  EXPECT_EQ(requests_to_manager(process_tests::kCloseProfileU1), 1);

  // Only "Dark" exactly picks the dark half.
  for (const char* light : {"dark", "Light", ""}) {
    // Without this, requests()[0] would still be the "Dark" request.
    forget_requests();
    ASSERT_EQ(invoke("upload_merch", merch_args(light)).exit_code, 0) << light;
    EXPECT_EQ(requests()[0]["params"]["upload_setting"], R"({"side":"light"})") << light;
  }
}

// Merch closes the profile once when the server accepts or refuses with a 200, but not after a 500
// or a dropped connection. TeePublic closes it twice whatever the answer, and Redbubble not at
// all.
TEST_F(UploadCommands, TheServersAnswerDecidesTheMarkTheStopAndTheAnswer) {
  start_server();
  const json refused = {{"success", false}, {"message", "Upload reached limit per day"}};
  struct Case {
    const char* command;
    json args;
    json answer;        // scripted once; null: the stand-in's default success
    const char* error;  // "" when the call answers null
    const char* flag;
    int closes;  // stop requests to the manager
  } cases[] = {
      {"upload_merch",
       merch_args("Light"),
       {{"status", 200}, {"body", refused}},
       "Upload reached limit per day",
       "merch_uploaded",
       1},
      {"upload_merch",
       merch_args("Light"),
       {{"status", 200}, {"body", {{"success", false}, {"message", ""}}}},
       "Upload refused",
       "merch_uploaded",
       1},
      {"upload_merch",
       merch_args("Light"),
       {{"status", 500}, {"body", "Out of disk"}},
       "Upload server answered HTTP 500: Out of disk",
       "merch_uploaded",
       0},
      {"upload_merch",
       merch_args("Light"),
       {{"drop", true}},
       "Upload API Error: ",
       "merch_uploaded",
       0},
      {"upload_teepublic", teepublic_args(), nullptr, "", "teepublic_uploaded", 2},
      {"upload_teepublic",
       teepublic_args(),
       {{"status", 200}, {"body", refused}},
       "Upload reached limit per day",
       "teepublic_uploaded",
       2},
      {"upload_teepublic",
       teepublic_args(),
       {{"status", 500}},
       "Upload server answered HTTP 500",
       "teepublic_uploaded",
       2},
      {"upload_redbubble", redbubble_args(), nullptr, "", "redbubble_uploaded", 0},
      {"upload_redbubble",
       redbubble_args(),
       {{"status", 200}, {"body", refused}},
       "Upload reached limit per day",
       "redbubble_uploaded",
       0},
      {"upload_redbubble",
       redbubble_args(),
       {{"status", 503}, {"body", ""}},
       "Upload server answered HTTP 503",
       "redbubble_uploaded",
       0},
  };
  // Taken by non-const reference because the scripted answer is completed in place with its path
  // and its single use.
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.answer.dump());
    // Clears the marks of earlier rows; otherwise a refused upload could find the 1 left by an
    // accepted one.
    exec("UPDATE products SET merch_uploaded = 0, teepublic_uploaded = 0, redbubble_uploaded = 0");
    manager_.forget();
    forget_requests();
    const bool accepted = c.answer.is_null();
    if (!accepted) {
      c.answer["path"] = std::string("/api/v1/") + c.command;
      c.answer["times"] = 1;
      script(c.answer);
    }
    auto r = invoke(c.command, c.args);
    if (*c.error) {
      EXPECT_FALSE((r.exit_code == 0));
      // A prefix match, because the text after "Upload API Error: " for a dropped connection is
      // left open.
      EXPECT_EQ(r.answer.rfind(c.error, 0), 0u) << r.answer;
      // An empty answer body adds nothing after the status.
      if (c.answer.contains("body") && c.answer["body"] == "") {
        EXPECT_EQ(r.answer, c.error);
      }
    } else {
      EXPECT_TRUE((r.exit_code == 0)) << r.answer;
      EXPECT_EQ(r.answer, "null");
    }
    // One request even when the connection is dropped: the command does not try the upload again.
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(scalar(std::string("SELECT ") + c.flag + " FROM products WHERE id = 1"),
              accepted ? "1" : "0");
    EXPECT_EQ(requests_to_manager(process_tests::kCloseProfileU1), c.closes);
    // The accepted test must come first, since value() throws on a null answer. A dropped
    // connection has no "status" and would pass as the default 200, hence the extra check for
    // "drop".
    const bool answered_2xx =
        accepted || (c.answer.value("status", 200) == 200 && !c.answer.contains("drop"));
    // The "Response: " line appears for refusals too, as long as they came with a 200.
    EXPECT_EQ(r.out.find("Response: ") != std::string::npos, answered_2xx) << r.out;
  }
  // The TeePublic and Redbubble requests carry the manager's name and their own keys.
  EXPECT_EQ(requests()[0]["params"], (json{{"antidetect_name", "gpm"},
                                           {"remote_debug_address", "localhost:9222"},
                                           {"title", "T"},
                                           {"description", ""},
                                           {"tags", "a, b"},
                                           {"design_url", "/d/1.png"},
                                           {"driver_path", "/drv"}}));
}

// The rows pin the order of the steps. With setting 999 the merch command stops before it prints
// that a profile was found; with a refused start it gets past that line and no further. TeePublic
// alone sends a close, as its profile was already started when the listing turned out to be
// missing.
TEST_F(UploadCommands, LookupsThatFindNothingEndBeforeAnyRequestAndSayWhy) {
  start_server();
  struct Case {
    const char* command;
    json args;
    bool starts;
    const char* printed;  // "" when nothing of the command's own is printed
    int closes;
    const char* answer;
  } cases[] = {
      {"upload_merch", merch_args("Dark", 999), true, "", 0, "cannot find merch upload setting"},
      {"upload_merch", merch_args("Dark"), false, "founded antidetect profile\n", 0,
       "cannot start antidetect profile"},
      // The profile is closed before the listing is looked for.
      {"upload_teepublic", teepublic_args(2), true, "cannot find teepublic metadata\n", 1,
       "cannot find teepublic metadata"},
      {"upload_redbubble", redbubble_args("nobody"), true, "", 0, "cannot find antidetect profile"},
      {"upload_redbubble", redbubble_args(), false, "", 0, "cannot start antidetect profile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Resets the count of closes, which would otherwise carry over from the TeePublic row.
    manager_.forget();
    *starts_ = c.starts;
    auto r = invoke(c.command, c.args);
    EXPECT_FALSE((r.exit_code == 0));
    EXPECT_EQ(r.answer, c.answer);
    // An empty printed text is found in any output, so those rows assert nothing here.
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("started antidetect profile"), std::string::npos) << r.out;
    EXPECT_EQ(requests_to_manager(process_tests::kCloseProfileU1), c.closes);
  }
  // The log is not cleared inside the loop, so one check at the end covers all the rows.
  EXPECT_EQ(requests(), json::array());
  // In SQL "||" joins text, so three unset flags read as "000" and a single mark would show in its
  // position.
  EXPECT_EQ(scalar("SELECT merch_uploaded || teepublic_uploaded || redbubble_uploaded FROM "
                   "products WHERE id = 1"),
            "000");
}

TEST_F(UploadCommands, CheckUploadApiHandsOnTheConnectAnswer) {
  // Has to run before start_server, because it needs nothing listening on the port.
  auto absent = invoke("check_upload_api", json::object());
  EXPECT_FALSE((absent.exit_code == 0));
  EXPECT_EQ(absent.answer, "Upload API Error");

  start_server();
  EXPECT_EQ(invoke("check_upload_api", json::object()).answer,
            R"({"success":true,"message":"ok"})");
  // The 500 does not make the command fail: a JSON body is handed on whatever its shape. "z"
  // before "a" shows that the members keep the server's order and are not sorted.
  script({{"path", "/api/v1/connect"},
          {"status", 500},
          {"body", R"({"z":1,"a":[true,null]})"},
          {"times", 1}});
  auto failing = invoke("check_upload_api", json::object());
  EXPECT_TRUE((failing.exit_code == 0));
  EXPECT_EQ(failing.answer, R"({"z":1,"a":[true,null]})");
  // The previous scripted answer was good for one request, so this one is next in line. A body
  // that is not JSON is where handing on ends.
  script({{"path", "/api/v1/connect"}, {"body", "busy"}, {"times", 1}});
  EXPECT_EQ(invoke("check_upload_api", json::object()).answer,
            "Upload API Error: the answer is not JSON");
}

TEST_F(UploadCommands, PingIsTrueForAnyAnswerOfAnHttpAddress) {
  start_server();
  const std::pair<const char*, const char*> cases[] = {
      {"not a url", "false"},
      {"http://127.0.0.1:1/", "false"},  // nothing listens there
      {"ftp://127.0.0.1:59978/", "false"},
      {"http://127.0.0.1:59978/nowhere", "true"},  // the stand-in answers 404
      {"HTTP://127.0.0.1:59978/api/v1/connect", "true"},
  };
  for (const auto& [url, expected] : cases) {
    auto r = invoke("ping", {{"url", url}});
    // An unreachable or malformed address is an ordinary "false" with exit code 0, not a rejected
    // command.
    EXPECT_TRUE((r.exit_code == 0)) << url;
    EXPECT_EQ(r.answer, expected) << url;
  }
}

TEST_F(UploadCommands, WatermarkRemovalSendsEachLinkAndFlagsOnlyAcceptedOnes) {
  start_server();
  // The old updated_at values would give away a write that touches the timestamp.
  exec(R"sql(
    INSERT INTO products (id, link, updated_at) VALUES
      (11, '/tmp/w m/a&b.png', '2024-01-01 00:00:00'), (12, NULL, '2024-01-01 00:00:00'),
      (13, '', '2024-01-01 00:00:00'), (14, '/d/4.png', '2024-01-01 00:00:00');
  )sql");
  // The list mixes a good link, a NULL link (12), an empty link (13), a repeated id (11) and an id
  // with no row (99).
  auto r = invoke("remove_watermark_for_products", {{"product_ids", {11, 12, 13, 11, 99}}});
  ASSERT_TRUE((r.exit_code == 0)) << r.answer;
  EXPECT_EQ(r.answer, "null");
  auto log = requests();
  std::vector<std::string> sent;
  for (const auto& request : log) {
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], "/api/v1/remove_watermark");
    sent.push_back(request["params"]["design_url"]);
  }
  // Five ids give three requests: NULL and the unknown id are skipped, the empty link is still
  // sent, and the repeated id is sent twice in the order given.
  EXPECT_EQ(sent, (std::vector<std::string>{"/tmp/w m/a&b.png", "", "/tmp/w m/a&b.png"}));
  EXPECT_EQ(log[0]["query"], "design_url=%2Ftmp%2Fw+m%2Fa%26b.png");

  script({{"path", "/api/v1/remove_watermark"}, {"status", 500}});
  // The server's 500 is not reported to the caller: the answer stays "null", and the failure shows
  // only in the flag that remains 0.
  EXPECT_EQ(invoke("remove_watermark_for_product", {{"product_id", 14}}).answer, "null");
  // Three requests from the list plus this one, as the log was not cleared in between.
  EXPECT_EQ(requests().size(), 4u);
  // Rows 11 to 14 in order: 11 and 13 were accepted and are flagged, 12 was not sent and 14 got
  // the 500. The timestamps are unchanged, so setting the flag leaves updated_at alone.
  EXPECT_EQ(
      column(
          "SELECT removed_watermark || ' ' || updated_at FROM products WHERE id > 10 ORDER BY id"),
      (std::vector<std::string>{"1 2024-01-01 00:00:00", "0 2024-01-01 00:00:00",
                                "1 2024-01-01 00:00:00", "0 2024-01-01 00:00:00"}));
}
