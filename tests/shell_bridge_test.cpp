// The bridge's routing of shell services and commands, the embedded interface files, the
// credential store and the exit's clearing of the uploading marks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>

#include "app/exit_flags.hpp"
#include "core/credential_store.hpp"
#include "net/peers.hpp"
#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

using shell::ordered_json;
using testing_support::TempDir;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Answers at once, without a window: done is called before open or save returns. open gives two
// fixed paths and keeps its arguments in seen; save gives null.
class NoDialogs final : public shell::Dialogs {
 public:
  void open(const ordered_json& args, shell::Done done) override {
    seen = args;
    done(ordered_json::array({"/picked/a.png", "/picked/b.png"}));
  }
  void save(const ordered_json&, shell::Done done) override { done(nullptr); }
  ordered_json seen;
};

class Bridge : public ::testing::Test {
 protected:
  Bridge() : store_(dir_.path() / ".settings.json") {
    // Holds plain pointers to the fixture's members, which therefore have to live as long as
    // requests are handled. A test may exchange one of them, and the callback counts how often the
    // window was asked to show.
    services_ = {&store_, &secrets_, &dialogs_, &runner_, dir_.path(), [this] { ++shown_; }, {}};
  }
  // Turns the callback into a return value. The promise is shared with the callback, so a reply
  // that comes after the five seconds still finds it alive; a second reply to the same request
  // would throw. On timeout the answer is a plain string, which differs from the reply objects the
  // tests expect.
  ordered_json call(const ordered_json& request) {
    auto reply = std::make_shared<std::promise<ordered_json>>();
    auto future = reply->get_future();
    shell::handle_request(services_, request, [reply](ordered_json r) { reply->set_value(r); });
    if (future.wait_for(5s) != std::future_status::ready) return "no reply";
    return future.get();
  }
  // As the window hands a request over: still JSON text.
  ordered_json call_text(std::string_view text) {
    // Takes the path through the parser, so the limits on the text itself apply, which call() does
    // not meet with its ready-made JSON.
    auto reply = std::make_shared<std::promise<ordered_json>>();
    auto future = reply->get_future();
    shell::handle_request_text(services_, text, [reply](ordered_json r) { reply->set_value(r); });
    if (future.wait_for(5s) != std::future_status::ready) return "no reply";
    return future.get();
  }
  ordered_json call(const std::string& cmd, ordered_json args = ordered_json::object()) {
    return call(ordered_json{{"cmd", cmd}, {"args", std::move(args)}});
  }
  static ordered_json ok(ordered_json value) { return {{"ok", true}, {"value", value}}; }

  // Declared before store_, because members are built in the order of declaration and store_ takes
  // its path from this directory.
  TempDir dir_;
  shell::SettingsStore store_;
  shell::MemorySecretStore secrets_;
  NoDialogs dialogs_;
  // Keeps the commands it is given, which lets a test prove that a refused one never got this far.
  shell::RecordingRunner runner_;
  shell::ShellServices services_;
  int shown_ = 0;
};

// The cases run in order on one set of services and build on each other: a key is absent, set,
// read, listed, then deleted with true and again with false. Cases with {} as arguments send null,
// which these services accept.
TEST_F(Bridge, AnswersTheShellsOwnServices) {
  struct Case {
    std::string cmd;
    ordered_json args;
    ordered_json reply;
  } cases[] = {
      {"plugin:os|platform", {}, ok("linux")},
      {"plugin:path|app_data_dir", {}, ok(dir_.path().string() + "/")},
      {"plugin:window|show", {}, ok(nullptr)},
      {"plugin:store|get", {{"key", "folderDisplay"}}, ok(nullptr)},
      {"plugin:store|set", {{"key", "folderDisplay"}, {"value", "id-asc"}}, ok(nullptr)},
      {"plugin:store|get", {{"key", "folderDisplay"}}, ok("id-asc")},
      {"plugin:store|entries", {}, ok({{"folderDisplay", "id-asc"}})},
      {"plugin:store|delete", {{"key", "folderDisplay"}}, ok(true)},
      {"plugin:store|delete", {{"key", "folderDisplay"}}, ok(false)},
      {"plugin:store|save", {}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", "copilotkey1"}}, ok(nullptr)},
      {"plugin:secrets|set", {{"name", "copilotkey1"}, {"value", "s3cret"}}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", "copilotkey1"}}, ok("s3cret")},
      {"plugin:secrets|delete", {{"name", "copilotkey1"}}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", "copilotkey1"}}, ok(nullptr)},
      {"plugin:dialog|open", {{"multiple", true}}, ok({"/picked/a.png", "/picked/b.png"})},
      {"plugin:dialog|save", {}, ok(nullptr)},
      {"plugin:shell|execute", {{"name", "pkill"}}, ok({{"code", 0}, {"signal", nullptr}})},
      {"plugin:fs|write_file",
       {{"name", "photo.png"}, {"data_base64", "aGk="}},
       ok((dir_.path() / "photo.png").string())},
      {"plugin:antidetect|profile_list_url",
       {{"name", "gpm"}},
       ok(net::base(net::Peer::gpmlogin) + "/api/v3/profiles")},
      {"plugin:antidetect|profile_list_url",
       {{"name", "omnilogin"}},
       ok(net::base(net::Peer::omnilogin) + "/profiles")},
      {"plugin:antidetect|profile_list_url", {{"name", "gologin"}}, ok(nullptr)},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.cmd, c.args), c.reply) << c.cmd << c.args;
  // Just one of the cases asks for the window to be shown.
  EXPECT_EQ(shown_, 1);
  EXPECT_TRUE(fs::exists(dir_.path() / ".settings.json"));
  std::ifstream written(dir_.path() / "photo.png");
  // The file holds the decoded bytes, not the Base64 text that was sent.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(written)), {}), "hi");
}

TEST_F(Bridge, RefusesWhatTheShellDoesNotAllow) {
  // Named after this test's own folder, so nothing else in the shared temporary folder counts.
  const std::string escaped = dir_.path().filename().string() + "-x";
  struct Case {
    std::string cmd;
    ordered_json args;
    std::string error_part;
  } cases[] = {
      {"plugin:fs|write_file", {{"name", "../" + escaped}, {"data_base64", ""}}, "plain file name"},
      {"plugin:fs|write_file", {{"name", "a/b"}, {"data_base64", ""}}, "plain file name"},
      {"plugin:fs|write_file", {{"name", "x"}, {"data_base64", "!!"}}, "Base64"},
      {"plugin:shell|execute", {{"name", "lsof"}}, "not allowed"},
      {"plugin:shell|execute", {{"name", "taskkill"}}, "not allowed"},
      {"plugin:http|fetch", {{"url", "http://127.0.0.1:59979/api/v1/connect"}}, "not allowed"},
      {"plugin:http|fetch", {{"url", "https://example.com/"}}, "not allowed"},
      {"plugin:store|get", {{"key", 5}}, "key"},
      {"plugin:secrets|set", {{"name", "x"}}, "value"},
      {"plugin:nothing|here", {}, "command plugin:nothing|here not found"},
      {"no_such_command", {}, "command no_such_command not found"},
  };
  // Checks a part of each message, so the wording around it may change. The assertion on ok is
  // fatal, because a successful reply has no error text to read.
  for (const auto& c : cases) {
    auto reply = call(c.cmd, c.args);
    ASSERT_EQ(reply["ok"], false) << c.cmd << c.args;
    EXPECT_NE(reply["error"].get<std::string>().find(c.error_part), std::string::npos)
        << c.cmd << ": " << reply["error"];
  }
  // The name with "../" would have landed in the parent of the test's directory, so that is where
  // it is looked for.
  EXPECT_FALSE(fs::exists(dir_.path().parent_path() / escaped));
  // An empty list shows that the refused commands were turned away before the runner was called.
  EXPECT_EQ(runner_.calls(), ordered_json::array());
}

// The directory's own files: the store, the settings key and the catalogue with its journals.
TEST_F(Bridge, PageWritesNeverReplaceTheDirectorysOwnFiles) {
  // Covers names with a leading dot, even one ending like an image, and the database with the
  // journal, wal and shm files that SQLite keeps beside it. Replacing one of those could damage
  // the catalogue.
  const std::string names[] = {
      ".settings.json",           ".settings-master-key",          ".hidden.png",
      "kestrune-1.0.1.sqlite",    "kestrune-1.0.1.sqlite-journal", "kestrune-1.0.1.sqlite-wal",
      "kestrune-1.0.1.sqlite-shm"};
  // The temporary stream closes at the end of the statement, so the contents are on disk before
  // the page tries to write.
  for (const auto& name : names) std::ofstream(dir_.path() / name) << "original " << name;
  for (const auto& name : names) {
    auto reply = call("plugin:fs|write_file", {{"name", name}, {"data_base64", "aGk="}});
    EXPECT_EQ(reply, (ordered_json{{"ok", false}, {"error", "reserved file name: " + name}}));
    std::ifstream in(dir_.path() / name);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "original " + name);
  }
  // A template photo is named uuid.extension: any such name still goes through.
  EXPECT_EQ(
      call("plugin:fs|write_file", {{"name", "kestrune-1.0.1.png"}, {"data_base64", "aGk="}})["ok"],
      true);
}

// Each request has to come back as a reply with ok false: null, a bare string, a missing cmd, a
// cmd that is no string, and arguments that are no object.
TEST_F(Bridge, MalformedRequestsAreRejectedNotCrashed) {
  for (const auto& request :
       {ordered_json(nullptr), ordered_json("get_setting"),
        ordered_json{{"args", ordered_json::object()}}, ordered_json{{"cmd", 7}},
        ordered_json{{"cmd", "plugin:store|get"}, {"args", "x"}}}) {
    EXPECT_EQ(call(request)["ok"], false) << request;
  }
  // Arguments that are not an object reach the dispatcher, for which every key is missing.
  EXPECT_EQ(call(ordered_json{{"cmd", "get_product"}, {"args", ordered_json::array({1})}})["error"],
            "invalid args `product_id` for command `get_product`: command get_product missing "
            "required key product_id");
  EXPECT_EQ(call(ordered_json{{"cmd", "plugin:os|platform"}}), ok("linux"));  // args optional
}

// Text nesting `levels` arrays in all, the envelope object and `args` object included.
std::string nested_request(const std::string& cmd, size_t levels) {
  // The two enclosing objects count as levels, so 512 levels need 510 arrays. levels must be at
  // least 2, or the unsigned subtraction wraps round.
  size_t arrays = levels - 2;
  return R"({"cmd": ")" + cmd + R"(", "args": {"key": "k", "value": )" + std::string(arrays, '[') +
         std::string(arrays, ']') + "}}";
}

TEST_F(Bridge, RequestTextIsBoundedInDepthAndMarksRepeatedMembers) {
  const std::string too_deep = "invalid request: nesting deeper than 512 levels";
  std::string repeated_title = R"({"cmd": "import_products", "args": {"import_path": "/p",)"
                               R"( "product_params": [{"images": [])";
  // Repeats one member 6000 times inside a single product. The parser has to notice the
  // repetition, and the time limit below shows that it does so without a cost that explodes with
  // the count.
  for (int i = 0; i < 6000; ++i) repeated_title += R"(, "title": "t)" + std::to_string(i) + "\"";
  repeated_title += "}]}}";
  struct Case {
    std::string what, text;
    std::string error;  // how the rejection begins; empty: resolved
  } cases[] = {
      {"512 levels", nested_request("plugin:store|set", 512), ""},
      {"513 levels", nested_request("plugin:store|set", 513), too_deep},
      {"100 000 levels", nested_request("plugin:store|set", 100000), too_deep},
      {"repeated record field", repeated_title,
       "invalid args `product_params` for command `import_products`: duplicate field `title`"},
      {"not JSON", R"({"cmd": "plugin:os|platform")", "invalid request: "},
  };
  for (const auto& c : cases) {
    // The case with 512 levels stores a value under this key. Without clearing it, the later check
    // that a rejected request stored nothing would find that value.
    store_.erase("k");
    auto started = std::chrono::steady_clock::now();
    auto reply = call_text(c.text);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.what;
    if (c.error.empty()) {
      EXPECT_EQ(reply, ok(nullptr)) << c.what;
      EXPECT_TRUE(store_.get("k").is_array()) << c.what;
    } else {
      EXPECT_EQ(reply["ok"], false) << c.what;
      // Compares only the beginning, since the parser's own description of broken JSON may follow
      // the prefix.
      EXPECT_EQ(reply["error"].get<std::string>().substr(0, c.error.size()), c.error) << c.what;
      EXPECT_EQ(store_.get("k"), nullptr) << c.what;  // nothing was stored
    }
  }
}

// Paths of the page's own routes, which name no file, get index.html, so that reloading such an
// address still starts the page. A path with a file extension is taken as a file, and answers 404
// when there is none.
TEST(EmbeddedUi, ServesIndexForRoutesAndFilesByExtension) {
  struct Case {
    std::string path;
    std::string asset;
  } cases[] = {{"/", "index.html"},
               {"/import_processes/12", "index.html"},
               {"/products", "index.html"},
               {"/assets/index-1a2b.js", "assets/index-1a2b.js"},
               {"/favicon.ico", "favicon.ico"}};
  for (const auto& c : cases) EXPECT_EQ(shell::asset_path_for(c.path), c.asset) << c.path;

  auto index = shell::serve_app_path("/import_processes/3", false);
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.mime, "text/html; charset=utf-8");
  EXPECT_NE(index.body.find("<html"), std::string::npos);
  // The last argument says whether the caller takes gzip. Unpacked, the body must equal the plain
  // one served for another route.
  auto packed = shell::serve_app_path("/", true);
  ASSERT_TRUE(packed.gzipped);
  EXPECT_EQ(*shell::gunzip(packed.body), index.body);
  EXPECT_EQ(shell::serve_app_path("/missing.js", false).status, 404);
  // The recorded size is that of the unpacked file, so a file whose packed bytes and size disagree
  // fails here.
  for (const auto& file : shell::embedded_files())
    EXPECT_EQ(shell::gunzip(file.gzip)->size(), file.size) << file.path;
}

// Percent-encodes like JavaScript's encodeURIComponent, slashes included: "/a b#" becomes
// "%2Fa%20b%23". Without it, a "#" or a space in a file name could not be told from the syntax of
// a URL.
std::string encoded(const std::string& path) {
  std::string out;
  // Unsigned, because isalnum is undefined for negative values, and a signed byte above 127 would
  // print as more than two hex digits.
  for (unsigned char c : path) {
    if (std::isalnum(c) ||
        std::string("-_.!~*'()").find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The whole absolute path becomes one encoded segment: "/tmp/a.png" is asked for as
// "/__file/%2Ftmp%2Fa.png".
shell::ServedFile serve_local(const fs::path& path) {
  return shell::serve_app_path("/__file/" + encoded(path.string()), false);
}

// The length is given because the bytes contain zeros; without it the string would end at the
// first one.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// Local files are the user's data: served as images only, and never as something that runs.
TEST(EmbeddedUi, LocalFilesAreImagesByTheirFirstBytesOnly) {
  TempDir dir;
  // Names and contents disagree on purpose: PNG bytes named .bin are served as image/png, while
  // HTML named .png is not served.
  struct Case {
    std::string name;
    std::string bytes;
    std::string mime;  // empty: not served
  } cases[] = {
      {"design 1#.png", kPng, "image/png"},
      {"photo.jpg", "\xff\xd8\xff\xe0\0\x10JFIF", "image/jpeg"},
      {"photo.webp", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"named-png.bin", kPng, "image/png"},
      {"page.html", "<html><script>alert(1)</script></html>", ""},
      {"drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'><script>x()</script></svg>", ""},
      {"html-named.png", "<html><body>not an image</body></html>", ""},
      {"riff.webp", "RIFF\x24\0\0\0WAVEfmt ", ""},
      {"empty.png", "", ""},
  };
  for (const auto& c : cases) {
    std::ofstream(dir.path() / c.name, std::ios::binary) << c.bytes;
    auto served = serve_local(dir.path() / c.name);
    EXPECT_EQ(served.status, c.mime.empty() ? 404 : 200) << c.name;
    if (!c.mime.empty()) {
      EXPECT_EQ(served.mime, c.mime) << c.name;
      EXPECT_EQ(served.body, c.bytes) << c.name;
    }
    // A served file also tells how it may be kept, by a tag of the file as it is now.
    shell::HeaderList expected = {{"Content-Security-Policy", "sandbox"},
                                  {"X-Content-Type-Options", "nosniff"}};
    // Put in front, because the lists are compared in order. A refusal carries the other two
    // headers but not this one.
    if (!c.mime.empty()) expected.insert(expected.begin(), {"Cache-Control", "no-cache"});
    auto headers = served.headers;
    // The tag depends on the file, so it cannot be written into the expected list. It is checked
    // for being present and not empty just when the file is served, then taken out before the
    // comparison.
    auto tag = std::ranges::find(headers, std::string("ETag"),
                                 [](const auto& header) { return header.first; });
    EXPECT_EQ(tag != headers.end() && !tag->second.empty(), !c.mime.empty()) << c.name;
    if (tag != headers.end()) headers.erase(tag);
    EXPECT_EQ(headers, expected) << c.name;
  }

  // Paths that are no regular file, or not absolute, get 404 as well. The named pipe matters most:
  // an ordinary open for reading waits until a writer comes, so serving it that way would hang the
  // test.
  fs::create_directory(dir.path() / "folder");
  ::mkfifo((dir.path() / "pipe.png").c_str(), 0600);
  for (const std::string& other :
       {(dir.path() / "folder").string(), (dir.path() / "none.png").string(),
        (dir.path() / "pipe.png").string(), std::string("relative.png"),
        std::string("/proc/self/fd")}) {
    EXPECT_EQ(serve_local(other).status, 404) << other;
  }
}

TEST(EmbeddedUi, LocalImagesAreServedUpToTheSizeLimitOnly) {
  TempDir dir;
  // The limit itself is still served; one byte more is not.
  for (uintmax_t size : {shell::kMaxLocalFileSize, shell::kMaxLocalFileSize + 1}) {
    auto path = dir.path() / ("big-" + std::to_string(size) + ".png");
    // A real PNG beginning, which resizing keeps, so that the size alone can be the reason for a
    // refusal.
    std::ofstream(path, std::ios::binary) << kPng;
    fs::resize_file(path, size);  // sparse: no disk space taken
    auto served = serve_local(path);
    bool within = size == shell::kMaxLocalFileSize;
    EXPECT_EQ(served.status, within ? 200 : 404) << size;
    if (within) {
      EXPECT_EQ(served.body.size(), size);
    }
  }
}

// libsecret opens its file keyring once per process, so every test here shares that one file.
fs::path use_file_keyring() {
  // Made on the first call and kept until the process ends, since the keyring stays in use after a
  // single test. Call this before anything touches the keyring, as the variables are read when it
  // is opened.
  static TempDir dir;
  auto file = dir.path() / "keyring";
  ::setenv("SECRET_BACKEND", "file", 1);
  ::setenv("SECRET_FILE_TEST_PATH", file.c_str(), 1);
  ::setenv("SECRET_FILE_TEST_PASSWORD", "test-password", 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  return file;
}

TEST(SystemSecrets, StoresReadsAndDeletesWithoutClearTextAtRest) {
  auto file = use_file_keyring();
  auto store = shell::make_system_secret_store();
  // Dereferencing the answer gives an optional, in which nullopt means that no secret has this
  // name.
  ASSERT_EQ(*store->get("copilotkey2"), std::nullopt);
  ASSERT_TRUE(store->set("copilotkey2", "very-secret-value-42"));
  ASSERT_TRUE(store->set("copilotkey3", "other"));
  EXPECT_EQ(*store->get("copilotkey2"), "very-secret-value-42");
  std::ifstream in(file, std::ios::binary);
  std::string at_rest((std::istreambuf_iterator<char>(in)), {});
  // Without this check an empty or unread file would pass the search below, which finds nothing in
  // it either.
  EXPECT_FALSE(at_rest.empty());
  EXPECT_EQ(at_rest.find("very-secret-value-42"), std::string::npos);
  ASSERT_TRUE(store->remove("copilotkey2"));
  EXPECT_EQ(*store->get("copilotkey2"), std::nullopt);
  // Removing one secret leaves the others in the same keyring untouched.
  EXPECT_EQ(*store->get("copilotkey3"), "other");
}

// The page names its secrets freely, but none of its names reaches the program's own secrets;
// Copilot keys stored among those before stay readable.
TEST_F(Bridge, PageSecretsStayApartFromTheProgramsOwn) {
  namespace keyring = kestrune::credential_store;
  use_file_keyring();
  const std::string master = "kestrune-settings-master-key";
  // Planted through the program's own keyring functions, not the page's store, so these entries
  // lie where the page must not reach, apart from the Copilot keys.
  ASSERT_TRUE(keyring::set(master, "the-master-key"));
  ASSERT_TRUE(keyring::set("copilotkey4", "stored-earlier"));
  ASSERT_TRUE(keyring::set("copilotkey5", "also-earlier"));
  auto system = shell::make_system_secret_store();
  // services_ holds only a plain pointer while the local variable owns the store, so requests may
  // use it no longer than this test body.
  services_.secrets = system.get();

  // The order matters. The page's master key starts out absent although the program has one, and
  // the page can set, read and delete its own. For copilotkey4 the earlier entry is read until a
  // new one is typed; after the delete the answer is null, so the earlier entry does not come
  // back. copilotkey5 is deleted without having been set anew.
  struct Case {
    std::string cmd;
    ordered_json args;
    ordered_json reply;
  } cases[] = {
      {"plugin:secrets|get", {{"name", master}}, ok(nullptr)},
      {"plugin:secrets|set", {{"name", master}, {"value", "replaced"}}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", master}}, ok("replaced")},
      {"plugin:secrets|delete", {{"name", master}}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", "copilotkey4"}}, ok("stored-earlier")},
      {"plugin:secrets|set", {{"name", "copilotkey4"}, {"value", "typed-now"}}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", "copilotkey4"}}, ok("typed-now")},
      {"plugin:secrets|delete", {{"name", "copilotkey4"}}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", "copilotkey4"}}, ok(nullptr)},
      {"plugin:secrets|delete", {{"name", "copilotkey5"}}, ok(nullptr)},
      {"plugin:secrets|get", {{"name", "copilotkey5"}}, ok(nullptr)},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.cmd, c.args), c.reply) << c.cmd << c.args;
  // Read past the page's store: its set and delete under the same name left the program's key
  // alone, while the delete of the Copilot key also removed the earlier entry.
  EXPECT_EQ(*keyring::get(master), "the-master-key");
  EXPECT_EQ(*keyring::get("copilotkey4"), std::nullopt);
}

class ExitFlags : public testing_support::MigratedDb {};

TEST_F(ExitFlags, ClearsMerchAndTeePublicOnEveryProcessButNotRedBubble) {
  auto c = connect();
  // The rows mix set and unset marks, and two of them are deleted processes, which must be cleared
  // as well.
  ASSERT_TRUE(c.exec(
      "INSERT INTO import_processes (id, note, deleted, uploading_merch, uploading_teepublic, "
      "uploading_redbubble) VALUES (1, 'all', 0, 1, 1, 1), (2, 'deleted', 1, 1, 0, 0), "
      "(3, 'redbubble only', 0, 0, 0, 1), (4, 'tee only', 1, 0, 1, 1)"));
  app::clear_uploading_flags(c);
  // Each row is joined into one text, the id and then the marks for merch, teepublic and
  // redbubble. Row 4 goes from 0, 1, 1 to "4:001": the teepublic mark is gone and the redbubble
  // mark stays.
  EXPECT_EQ(column("SELECT id || ':' || uploading_merch || uploading_teepublic || "
                   "uploading_redbubble FROM import_processes ORDER BY id"),
            (std::vector<std::string>{"1:001", "2:000", "3:001", "4:001"}));
}

}  // namespace
