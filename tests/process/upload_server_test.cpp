// The stand-in upload server, and the shell's HTTP client talking to it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "process/support.hpp"
#include "shell/http_client.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

using json = nlohmann::json;
using namespace process_tests;
using namespace std::chrono_literals;

shell::FetchRequest request(std::string url, std::string method = "GET",
                            std::vector<std::pair<std::string, std::string>> headers = {},
                            std::string body = {}, long timeout_ms = 5000) {
  return {std::move(url), std::move(method), std::move(headers), std::move(body), timeout_ms};
}

class UploadServer : public ::testing::Test {
 protected:
  void start(std::vector<std::string> env = {}) {
    server_ = std::make_unique<Child>(std::vector<std::string>{bin("kestrune-upload")}, env);
    ASSERT_TRUE(wait_until_answering(kUploadServerBase + "/__control/log", 5s)) << server_->err();
  }
  void script(const json& rules) {
    ASSERT_EQ(http("PUT", kUploadServerBase + "/__control/rules", {}, rules.dump()).status, 200);
  }
  json log() { return json::parse(http("GET", kUploadServerBase + "/__control/log").body); }
  std::unique_ptr<Child> server_;
};

TEST_F(UploadServer, AnswersTheApiByDefaultAndLogsEveryRequest) {
  start();
  struct Case {
    std::string method, path;
    long status;
  } cases[] = {{"GET", "/api/v1/connect", 200},
               {"POST", "/api/v1/upload_merch?id=1", 200},
               {"POST", "/api/v1/upload_teepublic?id=2", 200},
               {"POST", "/api/v1/upload_redbubble?id=3", 200},
               {"POST", "/api/v1/upload_tiktokshop?id=4", 200},
               {"POST", "/api/v1/remove_watermark?folder=%2Ftmp%2Fa%20b", 200},
               {"GET", "/api/v1/upload_merch", 405},
               {"GET", "/api/v1/unknown", 404}};
  for (const auto& c : cases) {
    auto answer = http(c.method, kUploadServerBase + c.path);
    EXPECT_EQ(answer.status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(json::parse(answer.body), json::parse(R"({"success":true,"message":"ok"})"));
    }
  }
  auto entries = log();
  ASSERT_EQ(entries.size(), std::size(cases));
  EXPECT_EQ(entries[1]["method"], "POST");
  EXPECT_EQ(entries[1]["path"], "/api/v1/upload_merch");
  EXPECT_EQ(entries[5]["params"]["folder"], "/tmp/a b");
}

TEST_F(UploadServer, AcceptsQueriesLongerThan64KB) {
  start();
  std::string title(70000, 'x');
  auto answer =
      http("POST", kUploadServerBase + "/api/v1/upload_merch?import_process_id=7&title=" + title,
           {}, "payload");
  EXPECT_EQ(answer.status, 200);
  auto entry = log().back();
  EXPECT_EQ(entry["params"]["title"].get<std::string>().size(), title.size());
  EXPECT_EQ(entry["params"]["import_process_id"], "7");
  EXPECT_EQ(entry["body"], "payload");
}

// 64 clients that never finish their headers fill every slot: the next request waits until one
// of them goes, and the server drops them all once their 10 s are up, a client that keeps
// trickling header lines included.
TEST_F(UploadServer, ServesAtMost64ConnectionsAndDropsSlowClientsAtTheHeaderDeadline) {
  start();
  auto opened = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<RawConnection>> stalled;
  for (int i = 0; i < 64; ++i) {
    stalled.push_back(std::make_unique<RawConnection>(59978));
    ASSERT_TRUE(stalled.back()->connected());
  }
  RawConnection& trickling = *stalled.back();
  ASSERT_TRUE(trickling.send("GET /api/v1/connect HTTP/1.1\r\n"));

  RawConnection waiting(59978);
  ASSERT_TRUE(waiting.send("GET /api/v1/connect HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(waiting.receive(1s), "");
  stalled.front()->close();
  EXPECT_EQ(waiting.receive(5s).substr(0, 15), "HTTP/1.1 200 OK");

  while (std::chrono::steady_clock::now() - opened < 30s) {
    trickling.send("X-Slow: 1\r\n");
    bool all_closed = true;
    for (size_t i = 1; i < stalled.size(); ++i)
      all_closed = stalled[i]->closed_by_peer(0ms) && all_closed;
    if (all_closed) break;
    std::this_thread::sleep_for(250ms);
  }
  for (size_t i = 1; i < stalled.size(); ++i)
    EXPECT_TRUE(stalled[i]->closed_by_peer(0ms)) << "connection " << i;
  EXPECT_EQ(http("GET", kUploadServerBase + "/api/v1/connect").status, 200);
}

// Clients that send their headers and then no body hold a slot only until the body deadline.
TEST_F(UploadServer, DropsClientsWhoseBodyDoesNotComeInTime) {
  start();
  std::vector<std::unique_ptr<RawConnection>> stalled;
  for (int i = 0; i < 64; ++i) {
    stalled.push_back(std::make_unique<RawConnection>(59978));
    ASSERT_TRUE(stalled.back()->send(
        "POST /api/v1/upload_merch HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n"
        "part of it"));
  }
  RawConnection waiting(59978);
  ASSERT_TRUE(waiting.send("GET /api/v1/connect HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(waiting.receive(1s), "");
  EXPECT_EQ(waiting.receive(20s).substr(0, 15), "HTTP/1.1 200 OK");
  for (size_t i = 0; i < stalled.size(); ++i)
    EXPECT_TRUE(stalled[i]->closed_by_peer(1s)) << "connection " << i;
  EXPECT_EQ(http("GET", kUploadServerBase + "/api/v1/connect").status, 200);
}

// A control body nested far deeper than any rule, around the rules or inside one, is refused,
// and the server goes on.
TEST_F(UploadServer, RefusesADeeplyNestedControlBody) {
  start();
  const std::string open(100000, '['), close(100000, ']');
  for (const std::string& deep :
       {open, open + close, R"({"path": "/api/v1/connect", "body": )" + open + close + "}"}) {
    EXPECT_EQ(http("POST", kUploadServerBase + "/__control/answers", {}, deep).status, 400);
    EXPECT_EQ(http("PUT", kUploadServerBase + "/__control/rules", {}, "[" + deep + "]").status,
              400);
  }
  EXPECT_TRUE(server_->running());
  EXPECT_EQ(http("GET", kUploadServerBase + "/api/v1/connect").status, 200);
}

TEST_F(UploadServer, FollowsScriptedAnswersDelaysAndDroppedConnections) {
  start();
  script(json::parse(R"([
    {"path": "/api/v1/connect", "status": 503, "body": "busy", "content_type": "text/plain", "times": 1},
    {"path": "/api/v1/upload_teepublic", "drop": true},
    {"path": "/api/v1/remove_watermark", "delay_ms": 400, "body": {"success": false, "message": "no"}}
  ])"));
  auto first = http("GET", kUploadServerBase + "/api/v1/connect");
  EXPECT_EQ(first.status, 503);
  EXPECT_EQ(first.body, "busy");
  EXPECT_EQ(http("GET", kUploadServerBase + "/api/v1/connect").status,
            200);  // the rule was used up
  EXPECT_EQ(http("POST", kUploadServerBase + "/api/v1/upload_teepublic").status, 0);
  auto started = std::chrono::steady_clock::now();
  auto slow = http("POST", kUploadServerBase + "/api/v1/remove_watermark");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
  EXPECT_EQ(json::parse(slow.body)["success"], false);
  EXPECT_EQ(http("PUT", kUploadServerBase + "/__control/rules", {}, "{}").status, 400);
  // Adding one answer replaces the rule of the same path and method and keeps the others.
  ASSERT_EQ(http("POST", kUploadServerBase + "/__control/answers", {},
                 R"({"method": "POST", "path": "/api/v1/remove_watermark", "status": 202})")
                .status,
            200);
  EXPECT_EQ(http("POST", kUploadServerBase + "/api/v1/remove_watermark").status, 202);
  EXPECT_EQ(http("POST", kUploadServerBase + "/api/v1/upload_teepublic").status, 0);
  EXPECT_EQ(http("DELETE", kUploadServerBase + "/__control/log").status, 200);
  EXPECT_EQ(log(), json::array());
}

TEST_F(UploadServer, ReadsItsScriptAndWritesItsLogFileFromTheEnvironment) {
  testing_support::TempDir dir;
  auto rules = dir.path() / "rules.json";
  auto log_file = dir.path() / "requests.jsonl";
  std::ofstream(rules) << R"([{"path": "/api/v1/connect", "status": 404, "body": "gone"}])";
  start({"KESTRUNE_UPLOAD_SCRIPT=" + rules.string(), "KESTRUNE_UPLOAD_LOG=" + log_file.string()});
  EXPECT_EQ(http("GET", kUploadServerBase + "/api/v1/connect?x=1").status, 404);
  std::ifstream in(log_file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(json::parse(line)["params"]["x"], "1");
}

TEST_F(UploadServer, EndsWhenItsInputIsClosed) {
  start();
  server_->close_stdin();
  EXPECT_EQ(server_->wait(3s), 0);
  EXPECT_EQ(http("GET", kUploadServerBase + "/api/v1/connect", {}, {}, 500).status, 0);
}

TEST_F(UploadServer, WithNoParentToWatchItRunsUntilEnded) {
  Child server({"/bin/sh", "-c", "exec " + bin("kestrune-upload") + " </dev/null"});
  ASSERT_TRUE(wait_until_answering(kUploadServerBase + "/api/v1/connect", 5s)) << server.err();
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(server.running());
}

TEST_F(UploadServer, HttpClientReportsEveryStatusAndRejectsOnlyWithoutAnAnswer) {
  start();
  script(json::parse(R"([
    {"path": "/api/v1/connect", "status": 404, "body": "<html>not here</html>", "content_type": "text/html"},
    {"path": "/api/v1/upload_merch", "status": 500, "body": "{\"success\":false}"},
    {"path": "/api/v1/upload_teepublic", "drop": true},
    {"path": "/api/v1/remove_watermark", "delay_ms": 3000}
  ])"));
  auto not_found = shell::fetch(
      request(kUploadServerBase + "/api/v1/connect", "GET", {{"Connection", "close"}}));
  ASSERT_TRUE(not_found) << not_found.error();
  EXPECT_EQ(not_found->status, 404);
  EXPECT_EQ(not_found->body, "<html>not here</html>");
  auto failed =
      shell::fetch(request(kUploadServerBase + "/api/v1/upload_merch?a=1", "POST", {}, "body"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(log().back()["body"], "body");
  EXPECT_FALSE(shell::fetch(request(kUploadServerBase + "/api/v1/upload_teepublic", "POST")));
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(
      shell::fetch(request(kUploadServerBase + "/api/v1/remove_watermark", "POST", {}, "", 300)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

  server_->close_stdin();
  server_->wait(3s);
  EXPECT_FALSE(shell::fetch(request(kUploadServerBase + "/api/v1/connect")));
}

TEST(HttpClientAllowList, OnlyTheUploadServerAddress) {
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {{"http://127.0.0.1:59978/api/v1/connect", true},
               {"http://127.0.0.1:59978/api/v1/upload_merch?a=b%20c", true},
               {"http://127.0.0.1:59978/", true},
               {"http://127.0.0.1:59978", false},
               {"https://127.0.0.1:59978/api/v1/connect", false},
               {"http://127.0.0.1:59979/api/v1/connect", false},
               {"http://127.0.0.1:599780/", false},
               {"http://localhost:59978/api/v1/connect", false},
               {"http://127.0.0.1:59978@example.com/", false},
               {"http://example.com/?http://127.0.0.1:59978/", false},
               {"http://127.0.0.1:59978/a b", false},
               {"http://127.0.0.1:59978/\\@example.com", false},
               {"file:///etc/passwd", false}};
  for (const auto& c : cases) EXPECT_EQ(shell::is_allowed_url(c.url), c.allowed) << c.url;
  auto refused = shell::fetch(request("http://127.0.0.1:1/"));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("not allowed"), std::string::npos);
}

}  // namespace
