// The application's upload server client against the stand-in server on its fixed port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "net/upload_server.hpp"
#include "process/support.hpp"

using namespace kestrune;

namespace {

using json = nlohmann::json;
using namespace process_tests;
using namespace std::chrono_literals;
namespace upload = net::upload_server;

// Checks both directions of the upload client: the request a call puts on the wire and the reading
// of what comes back. SetUp starts a new server process per fixture test and waits until its log
// answers, so a call cannot race the start. The tests then call the client in this process and
// read the server's own log through last_request, which sees the raw query string instead of the
// client's view of it. The check of the answer reader uses no fixture, because it works on plain
// strings.
class UploadClient : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<Child>(std::vector<std::string>{bin("kestrune-upload")});
    ASSERT_TRUE(wait_until_answering(kUploadServerBase + "/__control/log", 5s)) << server_->err();
  }
  json last_request() {
    // The log is oldest first, so back() is the latest call; at least one request must have been
    // logged before this is used.
    return json::parse(http("GET", kUploadServerBase + "/__control/log").body).back();
  }
  std::unique_ptr<Child> server_;
};

}  // namespace

TEST_F(UploadClient, SendsEveryValueFormEncodedInTheServersKeyOrder) {
  // The upload server is on the loopback interface: a proxy set for the session is not used.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  // send is deferred, so a request goes out inside the loop, right before its log entry is read.
  // query is compared as raw text, which pins key order and escaping alike.
  struct Case {
    std::string path;
    std::function<kestrune::Result<net::http::Response>()> send;
    std::string query;
  } cases[] = {
      {"/api/v1/upload_merch",
       [] {
         // The nullopt in sixth place still yields "brand=", so a missing value keeps its key. A
         // space becomes "+", a literal "+" becomes %2B, and UTF-8 is escaped byte by byte: "Á"
         // turns into %C3%81.
         return upload::upload_merch({"localhost:9222", "Cat & Dog 100%", "Áo thun đẹp", "b1",
                                      "a+b=c", std::nullopt, "Dark", R"({"k":[1]})", "/d/x y.png",
                                      "/usr/bin/driver", "true"});
       },
       "remote_debug_address=localhost%3A9222&title=Cat+%26+Dog+100%25&description=%C3%81o+thun+"
       "%C4%91%E1%BA%B9p&bullet_1=b1&bullet_2=a%2Bb%3Dc&brand=&bg_color=Dark&upload_setting=%7B%"
       "22k%22%3A%5B1%5D%7D&design_url=%2Fd%2Fx+y.png&driver_path=%2Fusr%2Fbin%2Fdriver&reset_"
       "setting=true"},
      {"/api/v1/upload_teepublic",
       [] {
         // The last value covers the punctuation edge: "~" is escaped to %7E while "*", "-", "."
         // and "_" pass unchanged.
         return upload::upload_teepublic(
             {"gpm", "localhost:1", "t", std::nullopt, "m", "s1,s2", "Light", "/d", "~p*-._"});
       },
       "antidetect_name=gpm&remote_debug_address=localhost%3A1&title=t&description=&main_tag=m&"
       "supporting_tags=s1%2Cs2&bg_color=Light&design_url=%2Fd&driver_path=%7Ep*-._"},
      {"/api/v1/upload_redbubble",
       [] {
         // Two request types share this path. The batch form sends bg_color and no
         // antidetect_name; the single form below does the reverse.
         return upload::upload_redbubble(
             upload::RedbubbleBatchUpload{"r", "t", "d", "x", "Dark", "/d", ""});
       },
       "remote_debug_address=r&title=t&description=d&tags=x&bg_color=Dark&design_url=%2Fd&driver_"
       "path="},
      {"/api/v1/upload_redbubble",
       [] {
         return upload::upload_redbubble(
             upload::RedbubbleSingleUpload{"omnilogin", "r", "t", "d", "x", "/d", "p"});
       },
       "antidetect_name=omnilogin&remote_debug_address=r&title=t&description=d&tags=x&design_url="
       "%2Fd&driver_path=p"},
      {"/api/v1/upload_tiktokshop",
       [] {
         // The images value is JSON text passed through as a string: the space after its comma
         // survives as "+", so it is not parsed and written again.
         return upload::upload_tiktokshop(
             {"genlogin", "r", "t", "B", R"(["/a.png", "/b.png"])", "c", "u", "g", "p"});
       },
       "antidetect_name=genlogin&remote_debug_address=r&title=t&brand=B&images=%5B%22%2Fa.png%22%"
       "2C+%22%2Fb.png%22%5D&category=c&clone_url=u&product_description_generator=g&driver_path=p"},
      {"/api/v1/remove_watermark", [] { return upload::remove_watermark("/x/1.png"); },
       "design_url=%2Fx%2F1.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto answer = c.send();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, 200);
    auto read = upload::read_upload_response(answer->body);
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->success);
    EXPECT_EQ(read->message, "ok");
    auto logged = last_request();
    EXPECT_EQ(logged["method"], "POST");
    EXPECT_EQ(logged["path"], c.path);
    EXPECT_EQ(logged["query"], c.query);
    // The values travel in the query even though the method is POST.
    EXPECT_EQ(logged["body"], "");
  }
  auto connected = upload::connect();
  ASSERT_TRUE(connected) << connected.error();
  EXPECT_EQ(last_request()["method"], "GET");
  EXPECT_EQ(last_request()["query"], "");
  unsetenv("http_proxy");
}

// The server holds the connect answer for 60 seconds, so a result in under 30 can only come from
// the client giving up by itself.
TEST_F(UploadClient, AConnectThatIsNotAnsweredEndsAtItsTimeOut) {
  ASSERT_EQ(http("PUT", kUploadServerBase + "/__control/rules", {},
                 R"([{"path": "/api/v1/connect", "delay_ms": 60000}])")
                .status,
            200);
  auto began = std::chrono::steady_clock::now();
  auto answer = upload::connect();
  EXPECT_FALSE(answer);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
}

// Unknown extra members are accepted, but "true" as a string does not count as a boolean. "[]" is
// valid JSON of the wrong shape and "busy" is no JSON at all; both must come back as an error
// result, not as an exception.
TEST(UploadAnswer, NeedsBothMembersWithTheirTypes) {
  EXPECT_TRUE(upload::read_upload_response(R"({"success":false,"message":"x","more":1})"));
  for (const char* body : {R"({"success":"true","message":"x"})", R"({"success":true})",
                           R"({"message":"x"})", "[]", "busy"})
    EXPECT_FALSE(upload::read_upload_response(body)) << body;
}
