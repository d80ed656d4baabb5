// The loopback test host: its session rule, Host and Origin checks, the bridge over HTTP, the
// dialog queue, the runner log, and the real runner restarting the upload server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "process/support.hpp"
#include "support/temp_db.hpp"

namespace {

using json = nlohmann::json;
using namespace process_tests;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs hosts on a temporary data directory of the test's own. The usual order is start(), which
// fills the members below, then login(), which trades the token for a cookie line, then invoke()
// with that line. The static variants take the address as an argument, so that a test can drive
// two hosts side by side.
class TestHost : public ::testing::Test {
 protected:
  // One test host on the fixture's data directory: one window of the program.
  struct Window {
    std::unique_ptr<Child> host;
    std::string url, token, port;
  };

  Window open_window(const fs::path& info, std::vector<std::string> extra_args = {}) {
    std::vector<std::string> argv = {bin("kestrune-testhost"), "--info-file", info.string()};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    Window window;
    // The empty DATABASE_URL removes an inherited value, so the host does not pick up a database
    // named in the developer's environment.
    window.host = std::make_unique<Child>(
        argv, std::vector<std::string>{"XDG_DATA_HOME=" + data_.string(), "DATABASE_URL="});
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(info);
      // Parsing without exceptions turns a missing, empty or half-written file into a discarded
      // value. That is not an object, so the loop tries again.
      json written = json::parse(in, nullptr, false);
      if (written.is_object()) {
        window.url = written["url"];
        window.token = written["token"];
        window.port = window.url.substr(std::string("http://127.0.0.1:").size());
        window.port.pop_back();
        return window;
      }
      std::this_thread::sleep_for(20ms);
    }
    // A fatal assertion is not possible in a function that returns a value, so the failure is
    // recorded and the caller gets a window with an empty url.
    ADD_FAILURE() << "no info file; stderr: " << window.host->err();
    return window;
  }

  void start(std::vector<std::string> extra_args = {}) {
    info_ = dir_.path() / "info.json";
    auto window = open_window(info_, std::move(extra_args));
    host_ = std::move(window.host);
    url_ = window.url;
    token_ = window.token;
    port_ = window.port;
  }

  std::string login() { return login_at(url_, token_); }

  // Relies on http() not following redirects, since the cookie comes with the 302 itself.
  // "kestrune_session=abc; HttpOnly" becomes the request line "Cookie: kestrune_session=abc"; the
  // attributes after the first semicolon are not sent back.
  static std::string login_at(const std::string& url, const std::string& token) {
    auto answer = http("GET", url + "?token=" + token);
    EXPECT_EQ(answer.status, 302);
    auto cookie = answer.headers["set-cookie"];
    return "Cookie: " + cookie.substr(0, cookie.find(';'));
  }

  json invoke(const std::string& cookie, const json& request, long timeout_ms = 5000) {
    return invoke_at(url_, cookie, request, timeout_ms);
  }

  // Expects status 200 for failed commands too; those are told apart by "ok" being false in the
  // reply. A body that is not JSON gives a discarded value, so the caller's comparison fails
  // instead of an exception ending the test.
  static json invoke_at(const std::string& url, const std::string& cookie, const json& request,
                        long timeout_ms = 5000) {
    auto answer = http("POST", url + "__invoke", {cookie, "Content-Type: application/json"},
                       request.dump(), timeout_ms);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json::parse(answer.body, nullptr, false);
  }

  testing_support::TempDir dir_;
  fs::path data_ = dir_.path() / "data";
  fs::path info_;
  // Declared after dir_ and so destroyed before it: the host is stopped before its data directory
  // is removed.
  std::unique_ptr<Child> host_;
  std::string url_, token_, port_;
};

TEST_F(TestHost, RefusesCallsWithoutTheSessionOrFromAnotherHostAndLeavesTheDatabaseAlone) {
  start();
  std::string cookie = login();
  auto database = data_ / "kestrune" / "kestrune-1.0.1.sqlite";
  ASSERT_TRUE(fs::exists(database));
  // The host created the database at start. It is removed here, with its write-ahead log files, so
  // that its absence at the end shows that no refused request made it again.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database.string() + suffix);

  std::string set_call = R"({"cmd":"plugin:store|set","args":{"key":"k","value":"v"}})";
  std::string save_call = R"({"cmd":"plugin:store|save","args":{}})";
  std::string command_call = R"({"cmd":"get_setting","args":{}})";
  // The 401 rows lack a valid cookie or token. The 403 rows carry a valid one, so only their Host
  // or Origin header can be the reason for the refusal.
  struct Case {
    std::string what, method, path;
    std::vector<std::string> headers;
    std::string body;
    long status;
  } cases[] = {
      {"page without cookie", "GET", "", {}, "", 401},
      {"route without cookie", "GET", "products/3", {}, "", 401},
      {"invoke without cookie", "POST", "__invoke", {}, command_call, 401},
      {"store without cookie", "POST", "__invoke", {}, save_call, 401},
      {"runs without cookie", "GET", "__test/runs", {}, "", 401},
      {"dialog without cookie", "POST", "__test/dialog", {}, "[null]", 401},
      {"wrong token", "GET", "?token=" + std::string(64, '0'), {}, "", 401},
      {"wrong cookie", "POST", "__invoke", {"Cookie: kestrune_session=abc"}, command_call, 401},
      {"foreign host", "POST", "__invoke", {cookie, "Host: evil.example:" + port_}, set_call, 403},
      {"other port", "POST", "__invoke", {cookie, "Host: 127.0.0.1:1"}, save_call, 403},
      {"foreign host, token", "GET", "?token=" + token_, {"Host: evil.example"}, "", 403},
      {"foreign origin",
       "POST",
       "__invoke",
       {cookie, "Origin: http://evil.example"},
       save_call,
       403},
  };
  for (const auto& c : cases) {
    auto answer = http(c.method, url_ + c.path, c.headers, c.body);
    EXPECT_EQ(answer.status, c.status) << c.what;
    // A refusal must neither hand out a session nor give a page of another origin leave to read
    // the answer.
    EXPECT_EQ(answer.headers.count("set-cookie"), 0u) << c.what;
    EXPECT_EQ(answer.headers.count("access-control-allow-origin"), 0u) << c.what;
  }
  EXPECT_FALSE(fs::exists(database));
  EXPECT_FALSE(fs::exists(data_ / "kestrune" / ".settings.json"));
}

// A search answering megabytes goes out chunked as it is written, inside its reply; a bad row
// after part of it went out cuts the response short instead of completing it.
TEST_F(TestHost, LongSearchAnswersStreamInsideTheReplyAndAreCutShortOnFailure) {
  start();
  std::string cookie = login();
  auto database = (data_ / "kestrune" / "kestrune-1.0.1.sqlite").string();
  auto sql = [&](const std::string& text) {
    ASSERT_EQ(testing_support::run_process({"/usr/bin/sqlite3", database, text}).exit_code, 0);
  };
  // Makes 5000 rows with 300 characters of description each, about 1.5 MB in all. Row i is dated i
  // hours after the start of 2024, so each row has its own place in the order by date.
  sql("WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 5000) "
      "INSERT INTO products (id, title, description, created_at) SELECT i, 'design ' || i, "
      "printf('%.300c', 'x'), datetime('2024-01-01', '+' || i || ' hours') FROM seq");
  std::string call =
      R"({"cmd":"query_products","args":{"search_term":"","from_created_at":"","tag_ids":[]}})";
  auto whole = http("POST", url_ + "__invoke", {cookie, "Content-Type: application/json"}, call);
  ASSERT_EQ(whole.status, 200) << whole.error;
  EXPECT_EQ(whole.headers["transfer-encoding"], "chunked");
  auto reply = json::parse(whole.body, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << whole.body.substr(0, 200);
  EXPECT_EQ(reply["ok"], true);
  ASSERT_EQ(reply["value"].size(), 5000u);
  // The newest row comes first, and id 5000 has the latest date.
  EXPECT_EQ(reply["value"][0]["id"], 5000);

  // As text "0000-bad" sorts before the 2024 dates, so with the newest first this row comes last,
  // when part of the answer has already gone out.
  sql("INSERT INTO products (id, title, created_at) VALUES (0, 'bad', '0000-bad')");
  auto cut = http("POST", url_ + "__invoke", {cookie, "Content-Type: application/json"}, call);
  // A chunked reply that ends without its closing chunk is a transfer error to libcurl. http()
  // still keeps the partial body, which must not pass for a complete JSON text.
  EXPECT_FALSE(cut.error.empty());
  EXPECT_FALSE(json::accept(cut.body));
}

TEST_F(TestHost, KeepsTheTokenPrivateAndExchangesItForAStrictCookie) {
  start();
  struct stat info {};
  ASSERT_EQ(::stat(info_.c_str(), &info), 0);
  // The file holds the token, so only its owner may read or write it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(url_.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_GE(token_.size(), 32u);
  EXPECT_EQ(host_->out().find(token_), std::string::npos);
  EXPECT_EQ(host_->err().find(token_), std::string::npos);

  auto exchange = http("GET", url_ + "?token=" + token_);
  ASSERT_EQ(exchange.status, 302);
  const auto& set_cookie = exchange.headers["set-cookie"];
  EXPECT_NE(set_cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(set_cookie.find("SameSite=Strict"), std::string::npos);
  // The session value must differ from the token, so that the cookie does not give the token away.
  EXPECT_EQ(set_cookie.find(token_), std::string::npos);
  EXPECT_EQ(exchange.headers["location"], "/");
  std::string cookie = "Cookie: " + set_cookie.substr(0, set_cookie.find(';'));

  // Paths that belong to the page's own routes get the HTML page as well, so opening or reloading
  // one directly works. A missing asset further down is a 404 instead.
  for (const char* path : {"", "import_processes/4", "setting"}) {
    auto page = http("GET", url_ + path, {cookie});
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<html"), std::string::npos);
  }
  // http() asks libcurl for no decoding, so the header shows the encoding as it was sent.
  auto packed = http("GET", url_, {cookie, "Accept-Encoding: gzip"});
  EXPECT_EQ(packed.headers["content-encoding"], "gzip");
  EXPECT_EQ(http("GET", url_ + "assets/missing.js", {cookie}).status, 404);
  // This is the preflight a browser sends before a cross-origin call. It is refused even with a
  // valid cookie.
  EXPECT_EQ(http("OPTIONS", url_ + "__invoke", {cookie, "Origin: http://evil.example"}).status,
            403);
}

TEST_F(TestHost, AnswersOutsidersWithoutReadingTheBodyAndAlwaysRedirectsHome) {
  start();
  std::string host = "Host: 127.0.0.1:" + port_ + "\r\n";
  // Announces a 256 MB body and sends none of it: the answer cannot wait for the body.
  struct Refused {
    std::string what, headers, status_line;
  } refused[] = {
      {"no session", host, "HTTP/1.1 401 "},
      {"wrong session", host + "Cookie: kestrune_session=abc\r\n", "HTTP/1.1 401 "},
      {"foreign host", "Host: evil.example:" + port_ + "\r\n", "HTTP/1.1 403 "},
  };
  for (const auto& c : refused) {
    RawConnection connection(std::stoi(port_));
    ASSERT_TRUE(connection.send("POST /__invoke HTTP/1.1\r\n" + c.headers +
                                "Content-Length: 268435456\r\n\r\n"));
    // A host that waited for the body would send nothing within the 5 seconds, and the comparison
    // would fail on an empty string. The 13 characters cover the version, the status and the space
    // after it.
    EXPECT_EQ(connection.receive(5s).substr(0, 13), c.status_line) << c.what;
  }

  // A redirect that repeated the path would go wrong with the last two: a browser reads
  // "//evil.example" as another host, and the line break would start a header line of its own.
  // They go over a raw socket to arrive exactly as written.
  for (const std::string path : {"/", "/products/3", "//evil.example", "/x\nInjected: yes"}) {
    RawConnection connection(std::stoi(port_));
    ASSERT_TRUE(
        connection.send("GET " + path + "?token=" + token_ + " HTTP/1.1\r\n" + host + "\r\n"));
    std::string answer = connection.receive(5s);
    EXPECT_EQ(answer.substr(0, 13), "HTTP/1.1 302 ") << path;
    EXPECT_NE(answer.find("\r\nLocation: /\r\n"), std::string::npos) << path;
    EXPECT_EQ(answer.find("Injected"), std::string::npos) << path;
  }
}

// Nesting far too deep and a record field given thousands of times are refused at once; the host
// goes on answering and nothing was imported.
TEST_F(TestHost, RefusesHostileRequestsAtOnceAndChangesNothing) {
  start();
  std::string cookie = login();
  // The brackets are balanced, so depth is the only thing wrong with this text.
  std::string deep = R"({"cmd": "get_product", "args": {"product_id": 1, "x": )" +
                     std::string(100000, '[') + std::string(100000, ']') + "}}";
  // Builds one record of the form {"images": [], "title": "t0", "title": "t1", ...}. The title is
  // already repeated at its second mention, so the remaining thousands need not be collected.
  std::string repeated = R"({"cmd": "import_products", "args": {"import_path": "/p",)"
                         R"( "product_params": [{"images": [])";
  for (int i = 0; i < 6000; ++i) repeated += R"(, "title": "t)" + std::to_string(i) + "\"";
  repeated += "}]}}";
  struct Case {
    std::string what, body, error;
  } cases[] = {
      {"100 000 levels", deep, "invalid request: nesting deeper than 512 levels"},
      {"repeated record field", repeated,
       "invalid args `product_params` for command `import_products`: duplicate field `title`"},
  };
  for (const auto& c : cases) {
    auto answer = http("POST", url_ + "__invoke", {cookie}, c.body);
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.error;
    EXPECT_EQ(json::parse(answer.body), json({{"ok", false}, {"error", c.error}})) << c.what;
  }
  // An empty list shows that the refused import left no process record behind, and that the
  // session still works after both requests.
  EXPECT_EQ(invoke(cookie, {{"cmd", "query_import_processes"}, {"args", json::object()}}),
            json::parse(R"({"ok":true,"value":[]})"));
}

TEST_F(TestHost, CarriesTheBridgeAndAnswersDialogsFromTheQueue) {
  start();
  std::string cookie = login();
  EXPECT_EQ(invoke(cookie, {{"cmd", "plugin:os|platform"}}),
            json::parse(R"({"ok":true,"value":"linux"})"));
  EXPECT_EQ(invoke(cookie, {{"cmd", "no_such_command"}, {"args", json::object()}}),
            json::parse(R"({"ok":false,"error":"command no_such_command not found"})"));
  EXPECT_EQ(invoke(cookie, {{"cmd", "plugin:path|app_data_dir"}})["value"],
            (data_ / "kestrune").string() + "/");

  // Each element of the outer array answers one dialog, in order: a list for a multiple choice, a
  // string for a single path and null for a cancelled dialog.
  ASSERT_EQ(
      http("POST", url_ + "__test/dialog", {cookie}, R"([["/a.png","/b.png"],"/dir",null])").status,
      200);
  json open = {{"cmd", "plugin:dialog|open"}, {"args", {{"multiple", true}}}};
  EXPECT_EQ(invoke(cookie, open)["value"], json::parse(R"(["/a.png","/b.png"])"));
  EXPECT_EQ(invoke(cookie, open)["value"], "/dir");
  EXPECT_EQ(invoke(cookie, open)["value"], nullptr);
  EXPECT_EQ(invoke(cookie, open)["value"], nullptr);  // an empty queue cancels

  invoke(cookie,
         {{"cmd", "plugin:store|set"}, {"args", {{"key", "folderDisplay"}, {"value", "id-asc"}}}});
  // The set before this changes the host's copy of the store; the save is what the file check
  // below depends on.
  invoke(cookie, {{"cmd", "plugin:store|save"}});
  std::ifstream store(data_ / "kestrune" / ".settings.json");
  EXPECT_EQ(json::parse(store), json::parse(R"({"folderDisplay":"id-asc"})"));

  invoke(cookie, {{"cmd", "plugin:shell|execute"}, {"args", {{"name", "pkill"}}}});
  invoke(cookie,
         {{"cmd", "plugin:shell|execute"}, {"args", {{"name", "bin/api/kestrune-upload"}}}});
  // A program name the host does not accept gives an error, and it must not show up in the list of
  // runs below.
  EXPECT_FALSE(
      invoke(cookie, {{"cmd", "plugin:shell|execute"}, {"args", {{"name", "lsof"}}}})["ok"]);
  // Without --real-runner the calls are logged by name and arguments, oldest first, and can be
  // read back here.
  EXPECT_EQ(
      json::parse(http("GET", url_ + "__test/runs", {cookie}).body),
      json::parse(R"([{"name":"pkill","args":[]},{"name":"bin/api/kestrune-upload","args":[]}])"));
}

// The test host shows local files as the window does: images only, in a sandbox.
// Each window writes back only the keys it changed, so a preference set in one window survives
// the other window's saves, even when both save at the same moment.
TEST_F(TestHost, TwoWindowsSavingThePageStoreKeepEachOthersKeys) {
  // Both hosts share data_ and so the same store file; only their info files differ, because each
  // has its own address and token.
  auto first = open_window(dir_.path() / "first.json");
  auto second = open_window(dir_.path() / "second.json");
  ASSERT_FALSE(first.url.empty() || second.url.empty());
  const std::string cookies[] = {login_at(first.url, first.token),
                                 login_at(second.url, second.token)};
  const std::string urls[] = {first.url, second.url};
  auto store = [&](int window, const std::string& op, json args = json::object()) {
    return invoke_at(urls[window], cookies[window],
                     {{"cmd", "plugin:store|" + op}, {"args", std::move(args)}});
  };
  auto file = [&] {
    std::ifstream in(data_ / "kestrune" / ".settings.json");
    return json::parse(in, nullptr, false);
  };

  // Both windows have read the store before either saves.
  EXPECT_EQ(store(0, "entries")["value"], json::object());
  EXPECT_EQ(store(1, "entries")["value"], json::object());
  store(0, "set", {{"key", "folderDisplay"}, {"value", "id-asc"}});
  store(0, "set", {{"key", "scratch"}, {"value", 1}});
  store(0, "save");
  store(1, "set", {{"key", "aiPromptAutoSave"}, {"value", "true"}});
  // The second window read the store before "scratch" existed, yet its delete counts as a change
  // of its own and removes the key from the file.
  store(1, "delete", {{"key", "scratch"}});
  store(1, "save");
  EXPECT_EQ(file(), json::parse(R"({"folderDisplay":"id-asc","aiPromptAutoSave":"true"})"));
  // The first window still holds "scratch" in memory; its next save does not bring it back.
  store(0, "set", {{"key", "folderDisplay"}, {"value", "note-asc"}});
  store(0, "save");
  EXPECT_EQ(file(), json::parse(R"({"folderDisplay":"note-asc","aiPromptAutoSave":"true"})"));
  // The first window never set this key. It gets the value here because its own save also took
  // over what the other window had written.
  EXPECT_EQ(store(0, "get", {{"key", "aiPromptAutoSave"}})["value"], "true");

  // Saves of both windows at once: every key each window set is in the file.
  constexpr int kKeys = 40;
  // Saves after each key instead of once at the end, so each window makes 40 saves that can
  // collide with the other's.
  auto save_keys = [&](int window) {
    for (int i = 0; i < kKeys; ++i) {
      store(window, "set",
            {{"key", "w" + std::to_string(window) + "-" + std::to_string(i)}, {"value", i}});
      store(window, "save");
    }
  };
  // The async policy forces a second thread. A deferred call would only run at get(), after the
  // first window had finished, and the saves would not overlap.
  auto other = std::async(std::launch::async, save_keys, 1);
  save_keys(0);
  other.get();
  const json saved = file();
  // The two keys from the first part plus 40 from each window make 82; a lost update would lower
  // the count.
  EXPECT_EQ(saved.size(), 2u + 2 * kKeys);
  for (int window : {0, 1})
    for (int i = 0; i < kKeys; ++i) {
      // A missing key yields null here, which fails the comparison and names the key instead of
      // throwing.
      std::string key = "w" + std::to_string(window) + "-" + std::to_string(i);
      EXPECT_EQ(saved.value(key, json()), i) << key;
    }
}

TEST_F(TestHost, ServesLocalFilesAsSandboxedImagesOnly) {
  start();
  std::string cookie = login();
  const std::string png("\x89PNG\r\n\x1a\n<html><script>x()</script>", 36);
  std::ofstream(dir_.path() / "image.png", std::ios::binary) << png;
  std::ofstream(dir_.path() / "page.html") << "<html><script>x()</script></html>";
  auto local = [&](const std::string& name) {
    std::string encoded;
    // Encodes the slashes so that the absolute path travels as one segment of the address:
    // "/tmp/a" becomes "%2Ftmp%2Fa".
    for (char c : (dir_.path() / name).string()) encoded += c == '/' ? "%2F" : std::string(1, c);
    return http("GET", url_ + "__file/" + encoded, {cookie});
  };
  auto image = local("image.png");
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.body, png);
  // The picture's bytes go on with script markup. The fixed type together with nosniff keeps a
  // browser from taking them for a page, and the sandbox policy stops scripts if the file is
  // opened as a document.
  EXPECT_EQ(image.headers["content-type"], "image/png");
  EXPECT_EQ(image.headers["content-security-policy"], "sandbox");
  EXPECT_EQ(image.headers["x-content-type-options"], "nosniff");
  auto page = local("page.html");
  // The file exists, so the 404 comes from its not being an image. The sandbox policy is expected
  // on this answer too.
  EXPECT_EQ(page.status, 404);
  EXPECT_EQ(page.headers["content-security-policy"], "sandbox");
}

TEST_F(TestHost, RealRunnerRestartsTheUploadServerWhileTheHostKeepsAnswering) {
  start({"--real-runner"});
  std::string cookie = login();
  const std::string connect = "http://127.0.0.1:59978/api/v1/connect";
  json server = {{"cmd", "plugin:shell|execute"}, {"args", {{"name", "bin/api/kestrune-upload"}}}};
  json kill = {{"cmd", "plugin:shell|execute"}, {"args", {{"name", "pkill"}}}};

  // The second round shows that the server can start again after a kill, which needs its fixed
  // port to be free.
  for (int round = 0; round < 2; ++round) {
    // The call returns only when the server ends, so it runs on its own thread, with a time-out
    // well above the default 5 seconds.
    auto running = std::async(std::launch::async, [&] { return invoke(cookie, server, 20000); });
    ASSERT_TRUE(wait_until_answering(connect, 5s)) << "round " << round;
    EXPECT_EQ(running.wait_for(200ms), std::future_status::timeout);  // answers once it ends
    // Answered while the server call is still pending, so a long-running program does not hold up
    // the host's other requests.
    EXPECT_EQ(invoke(cookie, {{"cmd", "plugin:os|platform"}})["value"], "linux");
    EXPECT_EQ(invoke(cookie, kill), json::parse(R"({"ok":true,"value":{"code":0,"signal":null}})"));
    ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
    // A program ended by a signal has no exit code: code is null and signal is 9, that of SIGKILL.
    EXPECT_EQ(running.get(), json::parse(R"({"ok":true,"value":{"code":null,"signal":9}})"));
    // Status 0 means that nothing answers on the port any more, so the next round cannot mistake
    // the old server for the new one.
    EXPECT_EQ(http("GET", connect, {}, {}, 500).status, 0);
  }
  // pkill exits with 1 when no process matches, so no upload server is left after the last round.
  EXPECT_EQ(invoke(cookie, kill)["value"]["code"], 1);
}

}  // namespace
