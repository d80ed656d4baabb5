#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "db/connection.hpp"
#include "support/raw_reply_server.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using testing_support::bin;
using testing_support::ProcessResult;
using testing_support::run_process;
using testing_support::TempDir;

namespace {

// The answer printed on the last line of standard output.
nlohmann::json last_line(const std::string& out) {
  auto start = out.rfind('\n', out.size() - 2);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr,
                               false);
}

std::set<std::string> name_set_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(Invoke, MigrateCreatesTheFileOnceAndKeepsRunTimes) {
  TempDir dir;
  auto db = (dir.path() / "a.sqlite").string();
  auto env = std::vector<std::string>{"DATABASE_URL=" + db,
                                      "XDG_DATA_HOME=" + (dir.path() / "data").string()};
  auto first = run_process({bin("kestrune-invoke"), "--migrate"}, env);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // The default path is printed even when DATABASE_URL names another file.
  EXPECT_EQ(first.out,
            (dir.path() / "data" / "kestrune" / "kestrune-1.0.1.sqlite").string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(db));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "kestrune" / "kestrune-1.0.1.sqlite"));

  auto runs = [&] {
    return run_process({"/usr/bin/sqlite3", db,
                        "SELECT count(*), min(version), max(version), group_concat(run_on) FROM "
                        "__kestrune_migrations"})
        .out;
  };
  auto before = runs();
  EXPECT_EQ(before.substr(0, 34), "61|20240723150625|20250602080000|2");
  auto second = run_process({bin("kestrune-invoke"), "--migrate"}, env);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(runs(), before);
}

// Processes started together on a new file all come up, and the file ends as one process
// alone leaves it: each migration applied once, by whichever process got to it first.
TEST(Invoke, ConcurrentMigrationsOnANewFileAllSucceed) {
  constexpr int kProcesses = 8;
  TempDir dir;
  auto schema = [](const std::string& file) {
    return run_process({"/usr/bin/sqlite3", file,
                        "SELECT type, name, sql FROM sqlite_schema ORDER BY name; "
                        "SELECT version FROM __kestrune_migrations ORDER BY version"})
        .out;
  };
  auto alone = (dir.path() / "alone.sqlite").string();
  ASSERT_EQ(run_process({bin("kestrune-invoke"), "--migrate"},
                        {"DATABASE_URL=" + alone, "XDG_DATA_HOME=" + dir.path().string()})
                .exit_code,
            0);

  auto shared = (dir.path() / "shared.sqlite").string();
  std::vector<std::string> env = {"DATABASE_URL=" + shared, "XDG_DATA_HOME=" + dir.path().string()};
  // The new file stays locked while the processes start, so that they all meet at the first
  // migration.
  setenv("DATABASE_URL", shared.c_str(), 1);
  auto hold = db::establish_connection();
  ASSERT_TRUE(hold && hold->exec("BEGIN EXCLUSIVE"));
  std::vector<std::future<ProcessResult>> runs;
  for (int i = 0; i < kProcesses; ++i) {
    runs.push_back(std::async(std::launch::async, [&env] {
      return run_process({bin("kestrune-invoke"), "--migrate"}, env);
    }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(hold->exec("COMMIT"));
  for (auto& run : runs) {
    auto done = run.get();
    EXPECT_EQ(done.exit_code, 0) << done.err;
    EXPECT_EQ(done.err, "");
  }
  EXPECT_EQ(schema(shared), schema(alone));
}

TEST(Invoke, MissingDirectoryStopsWithTheUrl) {
  TempDir dir;
  auto url = (dir.path() / "missing" / "a.sqlite").string();
  auto r = run_process({bin("kestrune-invoke"), "--migrate"},
                       {"DATABASE_URL=" + url, "XDG_DATA_HOME=" + dir.path().string()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.err, "Error connecting to " + url + "\n");
}

TEST(Invoke, DotEnvCannotMoveTheDatabase) {
  TempDir dir;
  auto elsewhere = dir.path() / "elsewhere.sqlite";
  std::ofstream(dir.path() / ".env")
      << "# local settings\nDATABASE_URL=" << elsewhere.string() << "\n";
  auto data = dir.path() / "data";
  auto unset =
      run_process({"/usr/bin/env", "-u", "DATABASE_URL", bin("kestrune-invoke"), "--migrate"},
                  {"XDG_DATA_HOME=" + data.string()}, dir.path());
  ASSERT_EQ(unset.exit_code, 0) << unset.err;
  EXPECT_TRUE(std::filesystem::exists(data / "kestrune" / "kestrune-1.0.1.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

// The test overrides of the outside services are taken from the process environment only: a
// ".env" in a parent folder (which others may be able to write) moves nothing.
TEST(Invoke, ServiceOverridesComeFromTheEnvironmentOnly) {
  TempDir dir;
  auto work = dir.path() / "shared" / "work";
  std::filesystem::create_directories(work);
  auto ca = dir.path() / "ca.pem";
  std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
  std::ofstream(dir.path() / "shared" / ".env")
      << "KESTRUNE_OPENAI_BASE=http://127.0.0.1:1\nKESTRUNE_GPMLOGIN_BASE=http://127.0.0.1:2\n"
      << "KESTRUNE_TEST_CA_FILE=" << ca.string() << "\n";
  auto data = dir.path() / "data";
  std::vector<std::string> env = {"DATABASE_URL=" + (dir.path() / "c.sqlite").string(),
                                  "XDG_DATA_HOME=" + data.string()};
  const std::string path_line = (data / "kestrune" / "kestrune-1.0.1.sqlite").string() + "\n";

  auto from_file = run_process({bin("kestrune-invoke"), "--migrate"}, env, work);
  ASSERT_EQ(from_file.exit_code, 0) << from_file.err;
  EXPECT_EQ(from_file.out, path_line);

  env.push_back("KESTRUNE_OPENAI_BASE=http://127.0.0.1:3");
  auto from_environment = run_process({bin("kestrune-invoke"), "--migrate"}, env, work);
  ASSERT_EQ(from_environment.exit_code, 0) << from_environment.err;
  EXPECT_EQ(from_environment.out, path_line + "[Peers] OpenAI at http://127.0.0.1:3\n");
}

// An empty DATABASE_URL means the default file; a value that names no file stops start-up
// before any command runs and leaves nothing behind.
TEST(Invoke, EmptyDatabaseUrlIsTheDefaultFileAndInMemoryOnesStop) {
  const std::string save =
      R"({"deepseek_api_key": "", "gpm_url": "saved", "genlogin_url": "", "gologin_url": "",)"
      R"( "multilogin_url": ""})";
  for (const std::string url : {"", ":memory:", "file::memory:", "sqlite://"}) {
    SCOPED_TRACE("DATABASE_URL=" + url);
    TempDir dir;
    auto data = dir.path() / "data";
    auto default_file = data / "kestrune" / "kestrune-1.0.1.sqlite";
    std::vector<std::string> env = {"DATABASE_URL=" + url, "XDG_DATA_HOME=" + data.string()};
    auto run = [&](std::vector<std::string> argv) {
      argv.insert(argv.begin(), bin("kestrune-invoke"));
      return run_process(argv, env, dir.path());
    };
    auto saved = run({"update_setting", save});
    if (url.empty()) {
      ASSERT_EQ(saved.exit_code, 0) << saved.err;
      auto read = run({"get_setting"});
      ASSERT_EQ(read.exit_code, 0) << read.err;
      EXPECT_EQ(last_line(read.out)["gpm_url"], "saved");
      EXPECT_TRUE(std::filesystem::exists(default_file));
    } else {
      EXPECT_EQ(saved.exit_code, 1);
      EXPECT_EQ(saved.err, "Error connecting to " + url + "\n");
      EXPECT_EQ(saved.out, default_file.string() + "\n");
      EXPECT_EQ(name_set_in(dir.path()), std::set<std::string>{"data"});
      EXPECT_TRUE(std::filesystem::is_empty(data / "kestrune"));
    }
  }
}

TEST(Invoke, RunsOneCommandThroughTheDispatcher) {
  TempDir dir;
  std::vector<std::string> env = {"DATABASE_URL=" + (dir.path() / "c.sqlite").string(),
                                  "XDG_DATA_HOME=" + dir.path().string()};
  auto missing = run_process({bin("kestrune-invoke"), "nope", "{}"}, env);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "command nope not found\n");

  auto stub = run_process({bin("kestrune-invoke"), "get_design", R"({"design_id": 4})"}, env);
  EXPECT_EQ(stub.exit_code, 0) << stub.err;
  EXPECT_EQ(stub.out.substr(stub.out.rfind('\n', stub.out.size() - 2) + 1), "null\n");
}

// A search answering megabytes comes out as the last line, whole; a bad row after part of it
// went out ends the tool with the row's error and a failing status.
TEST(Invoke, LongSearchAnswersAreWrittenOutWholeOrEndInFailure) {
  TempDir dir;
  auto db = (dir.path() / "c.sqlite").string();
  std::vector<std::string> env = {"DATABASE_URL=" + db, "XDG_DATA_HOME=" + dir.path().string()};
  ASSERT_EQ(run_process({bin("kestrune-invoke"), "--migrate"}, env).exit_code, 0);
  auto sql = [&](const std::string& text) {
    auto r = run_process({"/usr/bin/sqlite3", db, text});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  };
  sql("WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 5000) "
      "INSERT INTO products (id, title, description, created_at) SELECT i, 'design ' || i, "
      "printf('%.300c', 'x'), datetime('2024-01-01', '+' || i || ' hours') FROM seq");
  std::string args = R"({"search_term": "", "from_created_at": "", "tag_ids": []})";
  auto whole = run_process({bin("kestrune-invoke"), "query_products", args}, env);
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  auto answer = last_line(whole.out);
  ASSERT_TRUE(answer.is_array());
  ASSERT_EQ(answer.size(), 5000u);
  EXPECT_EQ(answer[0]["id"], 5000);
  EXPECT_EQ(answer[4999]["created_at"], "2024-01-01T01:00:00");

  sql("INSERT INTO products (id, title, created_at) VALUES (0, 'bad', '0000-bad')");
  auto cut = run_process({bin("kestrune-invoke"), "query_products", args}, env);
  EXPECT_EQ(cut.exit_code, 1);
  EXPECT_EQ(cut.err, "Invalid date and time: 0000-bad\n");
}

// Arguments nested too deep, or a record field given many times, are refused at once and leave
// the catalogue as it was; a stored title that is not UTF-8 is printed replaced.
TEST(Invoke, RefusesHostileArgumentsAtOnceAndPrintsAnyStoredText) {
  TempDir dir;
  auto db = (dir.path() / "h.sqlite").string();
  std::vector<std::string> env = {"DATABASE_URL=" + db, "XDG_DATA_HOME=" + dir.path().string()};
  ASSERT_EQ(run_process({bin("kestrune-invoke"), "--migrate"}, env).exit_code, 0);
  auto sql = [&](const std::string& statement) {
    return run_process({"/usr/bin/sqlite3", db, statement}).out;
  };
  sql("INSERT INTO products (title, created_at, updated_at) VALUES (CAST(X'41FF42' AS TEXT), "
      "'2024-05-01 10:00:00', '2024-05-01 10:00:00')");

  // 60 000 levels fit in one command-line argument.
  std::string deep = std::string(60000, '[') + std::string(60000, ']');
  std::string repeated = R"({"import_path": "/p", "product_params": [{"images": [])";
  for (int i = 0; i < 6000; ++i) repeated += R"(, "title": "t)" + std::to_string(i) + "\"";
  repeated += "}]}";
  struct Case {
    std::string command, args;
    int exit_code;
    std::string err;
  } cases[] = {
      {"get_product", R"({"product_id": 1, "x": )" + deep + "}", 2,
       "invalid JSON arguments: nesting deeper than 512 levels\n"},
      {"import_products", repeated, 1,
       "invalid args `product_params` for command `import_products`: duplicate field `title`\n"},
  };
  for (const auto& c : cases) {
    auto started = std::chrono::steady_clock::now();
    auto r = run_process({bin("kestrune-invoke"), c.command, c.args}, env);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.command;
    EXPECT_EQ(r.err, c.err) << c.command;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.command;
  }
  EXPECT_EQ(sql("SELECT count(*) FROM products; SELECT count(*) FROM import_processes"), "1\n0\n");

  auto product = run_process({bin("kestrune-invoke"), "get_product", R"({"product_id": 1})"}, env);
  ASSERT_EQ(product.exit_code, 0) << product.err;
  EXPECT_NE(product.out.find(R"("title":"A)"
                             "\xEF\xBF\xBD"
                             R"(B")"),
            std::string::npos)
      << product.out;
}

// Twenty processes save the AI keys for the first time at once, each with keys of its own: all
// of them must encrypt with the one master key that ends up stored, in the keyring or, where
// none answers, in the key file.
TEST(Invoke, FirstKeySavesOfManyProcessesAllUseTheStoredKey) {
  constexpr int kProcesses = 20;
  // The keyring twice: one round of a faulty build may by chance end with readable keys.
  for (bool keyring : {true, true, false}) {
    SCOPED_TRACE(keyring ? "keyring" : "key file");
    TempDir dir;
    auto db = (dir.path() / "c.sqlite").string();
    auto data = dir.path() / "data";
    std::vector<std::string> env = {"DATABASE_URL=" + db,
                                    "XDG_DATA_HOME=" + data.string(),
                                    "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                    std::string("SECRET_BACKEND=") + (keyring ? "file" : ""),
                                    "SECRET_FILE_TEST_PATH=" + (dir.path() / "keyring").string(),
                                    "SECRET_FILE_TEST_PASSWORD=test-password"};
    ASSERT_EQ(run_process({bin("kestrune-invoke"), "--migrate"}, env).exit_code, 0);

    // The catalogue stays locked while the processes start, so that they all come to their
    // first save together.
    setenv("DATABASE_URL", db.c_str(), 1);
    auto hold = db::establish_connection();
    ASSERT_TRUE(hold && hold->exec("BEGIN EXCLUSIVE"));
    std::vector<std::future<ProcessResult>> saves;
    for (int i = 1; i <= kProcesses; ++i) {
      auto n = std::to_string(i);
      nlohmann::json args = {{"open_api_key", "sk-open-" + n},
                             {"anthropic_api_key", "sk-ant-" + n},
                             {"deepseek_api_key", "sk-ds-" + n},
                             {"gpm_url", n},
                             {"genlogin_url", ""},
                             {"gologin_url", ""},
                             {"multilogin_url", ""}};
      saves.push_back(std::async(std::launch::async, [&env, args] {
        return run_process({bin("kestrune-invoke"), "update_setting", args.dump()}, env);
      }));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(hold->exec("COMMIT"));
    for (auto& save : saves) {
      auto done = save.get();
      EXPECT_EQ(done.exit_code, 0) << done.err;
      // Every process reads the row before it writes: none may find a key it cannot read.
      EXPECT_EQ(done.err.find("cannot be read"), std::string::npos) << done.err;
    }

    auto read = run_process({bin("kestrune-invoke"), "get_setting"}, env);
    ASSERT_EQ(read.exit_code, 0) << read.err;
    auto row = last_line(read.out);
    ASSERT_TRUE(row.is_object()) << read.out;
    const std::string n = row["gpm_url"];
    EXPECT_EQ(row["open_api_key"], "sk-open-" + n);
    EXPECT_EQ(row["anthropic_api_key"], "sk-ant-" + n);
    EXPECT_EQ(row["deepseek_api_key"], "sk-ds-" + n);
    EXPECT_EQ(read.err.find("cannot be read"), std::string::npos) << read.err;

    std::set<std::string> expected = {".settings-master-key.lock"};
    if (!keyring) expected.insert(".settings-master-key");
    EXPECT_EQ(name_set_in(data / "kestrune"), expected);
  }
}

// libvips, libcurl and libsecret each bring many libraries; a catalogue command loads none.
TEST(Invoke, TheImageLibraryIsLoadedOnlyWhenAnImageIsOpened) {
  TempDir dir;
  std::ofstream(dir.path() / "notes.png") << "not an image";
  // The dynamic loader names every library it loads on standard error.
  auto env =
      std::vector<std::string>{"DATABASE_URL=" + (dir.path() / "a.sqlite").string(),
                               "XDG_DATA_HOME=" + (dir.path() / "data").string(), "LD_DEBUG=libs"};
  auto catalogue = run_process({bin("kestrune-invoke"), "get_design", R"({"design_id":1})"}, env);
  EXPECT_EQ(catalogue.exit_code, 0) << catalogue.err;
  EXPECT_EQ(catalogue.err.find("libvips"), std::string::npos);
  EXPECT_EQ(catalogue.err.find("libcurl"), std::string::npos);
  EXPECT_EQ(catalogue.err.find("libsecret"), std::string::npos);

  auto image = run_process({bin("kestrune-invoke"), "extract_dominant_color",
                            nlohmann::json{{"image_path", dir.path() / "notes.png"}}.dump()},
                           env);
  EXPECT_EQ(image.exit_code, 1);
  EXPECT_NE(image.err.find("libvips"), std::string::npos);
  EXPECT_NE(image.err.find("not a known image format"), std::string::npos);
}

// libcrypto and libxlsxwriter (with its zip library) are loaded by the first command that needs
// them, and a command that never reads the catalogue leaves it unopened: no file appears.
TEST(Invoke, LibrariesAndTheCatalogueAreOpenedOnlyByTheCommandsThatNeedThem) {
  TempDir dir;
  auto designs = dir.path() / "designs";
  std::filesystem::create_directories(designs);
  // Nine alike: a few files of one size would be compared byte by byte, this many by digests.
  for (char name = 'a'; name <= 'i'; ++name)
    std::ofstream(designs / (std::string(1, name) + ".png")) << "same";
  struct Case {
    std::string command;
    std::string args;
    bool opens_catalogue;
    bool loads_libcrypto;
  } cases[] = {
      {"get_design", R"({"design_id":1})", false, false},
      {"get_all_products_count", "{}", true, false},
      {"remove_duplicate_files", nlohmann::json{{"input_folder", designs}}.dump(), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto catalogue = dir.path() / (c.command + ".sqlite");
    // The dynamic loader names every library it loads on standard error.
    auto run = run_process({bin("kestrune-invoke"), c.command, c.args},
                           {"DATABASE_URL=" + catalogue.string(),
                            "XDG_DATA_HOME=" + (dir.path() / "data").string(), "LD_DEBUG=libs"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(std::filesystem::exists(catalogue), c.opens_catalogue);
    EXPECT_EQ(run.err.find("libcrypto") != std::string::npos, c.loads_libcrypto);
    EXPECT_EQ(run.err.find("libxlsxwriter"), std::string::npos);
    EXPECT_EQ(run.err.find("libminizip"), std::string::npos);
  }
  // The copies were found by their digests and removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(designs),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(Invoke, LibcurlIsLoadedOnlyWhenARequestIsSent) {
  TempDir dir;
  testing_support::RawReplyServer server("HTTP/1.1 204 No Content\r\n\r\n");
  auto env =
      std::vector<std::string>{"DATABASE_URL=" + (dir.path() / "a.sqlite").string(),
                               "XDG_DATA_HOME=" + (dir.path() / "data").string(), "LD_DEBUG=libs"};
  auto ping = run_process(
      {bin("kestrune-invoke"), "ping", nlohmann::json{{"url", server.base() + "/"}}.dump()}, env);
  EXPECT_EQ(ping.exit_code, 0) << ping.err;
  EXPECT_EQ(last_line(ping.out), true) << ping.out;
  EXPECT_NE(ping.err.find("libcurl"), std::string::npos);
  EXPECT_EQ(ping.err.find("libvips"), std::string::npos);
}
