/*
 * Checks that the settings commands give typed API keys back, keep them out of the database file
 * in clear, and do not lose them when the key store fails. The first fixture dispatches commands
 * inside the test process on a migrated database and also reads the raw columns by SQL. The second
 * starts the command-line runner anew for each command, because a failing key store is chosen by
 * the environment a process starts with. Both point libsecret at a file keyring in a temporary
 * directory, so the variables must be in place before any command runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

namespace {

// Binary mode keeps the bytes as they are on disk, so a search for a key's text sees what the file
// really holds. A file that cannot be opened gives an empty string.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class Settings : public testing_support::MigratedDb {
 protected:
  void SetUp() override {
    // Keep the master key away from any real keyring: the file store of libsecret, in here.
    setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
    setenv("SECRET_BACKEND", "file", 1);
    setenv("SECRET_FILE_TEST_PATH", (dir_.path() / "keyring").c_str(), 1);
    setenv("SECRET_FILE_TEST_PASSWORD", "test-password", 1);
    // An address that names no usable bus keeps libsecret from reaching the session's own secret
    // service.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // Called after the variables are set, so that anything the base set-up runs already finds
    // them.
    MigratedDb::SetUp();
  }

  // Returns the row as a new get_setting reads it, not the answer of the update, so callers
  // compare what was really saved. A rejected update is reported but does not stop the test.
  json update(json values) {
    auto answer = call("update_setting", std::move(values));
    EXPECT_TRUE(answer.resolved) << answer.error();
    return call("get_setting", json::object()).value;
  }
};

TEST_F(Settings, KeysAreAnsweredAsTypedButNeverStoredInClear) {
  auto fresh = call("get_setting", json::object());
  // Comparing the dumped text also fixes the order of the members and the difference between null
  // and an empty string: on a fresh catalogue deepseek_api_key is empty while the other keys are
  // null.
  EXPECT_EQ(fresh.value.dump(),
            R"({"id":1,"open_api_key":null,"anthropic_api_key":null,"perperplexity_api_key":null,)"
            R"("flux_pro_api_key":null,"gpm_url":"http://127.0.0.1:19995",)"
            R"("genlogin_url":"http://127.0.0.1:55550","gologin_url":"","multilogin_url":"",)"
            R"("gemini_api_key":null,"deepseek_api_key":"","keys_unavailable":null})");
  auto row = update(json::parse(
      R"({"open_api_key":"sk-test-123","gemini_api_key":null,"deepseek_api_key":"",)"
      R"("anthropic_api_key":null,"perperplexity_api_key":null,"flux_pro_api_key":null,)"
      R"("gpm_url":"http://127.0.0.1:19995","genlogin_url":"http://127.0.0.1:55550",)"
      R"("gologin_url":"","multilogin_url":""})"));
  EXPECT_EQ(row["open_api_key"], "sk-test-123");
  EXPECT_EQ(row["deepseek_api_key"], "");
  EXPECT_TRUE(row["gemini_api_key"].is_null());
  // The answer above proved that the key was saved, so its absence from the file's bytes means
  // that it is stored in another form.
  EXPECT_EQ(file_bytes(db_path_).find("sk-test-123"), std::string::npos);
  // An empty key stays an empty string in the column; it is not turned into ciphertext.
  EXPECT_EQ(scalar("SELECT deepseek_api_key FROM settings"), "");
  EXPECT_NE(scalar("SELECT open_api_key FROM settings"), "sk-test-123");
}

TEST_F(Settings, OlderClearKeysReadUnchangedAndNullDeepseekChangesNothing) {
  auto c = connect();
  // Written by SQL, past the command, so the column holds plain text without the enc:v1: mark.
  ASSERT_TRUE(c.exec("UPDATE settings SET anthropic_api_key = 'clear-old-key'"));
  EXPECT_EQ(call("get_setting", json::object()).value["anthropic_api_key"], "clear-old-key");

  // A null deepseek_api_key leaves the whole row as it was, though the command still resolves:
  // gpm_url is sent as "changed" and reads back as its default.
  auto row = update(json{{"deepseek_api_key", nullptr},
                         {"open_api_key", "k"},
                         {"gpm_url", "changed"},
                         {"genlogin_url", ""},
                         {"gologin_url", ""},
                         {"multilogin_url", ""}});
  EXPECT_EQ(row["gpm_url"], "http://127.0.0.1:19995");
  EXPECT_EQ(row["anthropic_api_key"], "clear-old-key");
}

// The updates are dispatched without waiting for one another, so they must take effect in the
// order of dispatch. Key and URL carry the same number, which would show a row mixed from two
// updates.
TEST_F(Settings, ABurstOfUpdatesEndsWithTheLastOne) {
  std::vector<std::shared_ptr<std::promise<void>>> done;
  for (int i = 1; i <= 20; ++i) {
    // Shared, because the callbacks may run after this turn of the loop has ended. Both callbacks
    // fulfil it, so a rejected update cannot leave the wait below hanging; a second call would
    // throw.
    auto p = std::make_shared<std::promise<void>>();
    done.push_back(p);
    dispatch::dispatch_command("update_setting",
                               json{{"open_api_key", "key-" + std::to_string(i)},
                                    {"deepseek_api_key", ""},
                                    {"gpm_url", "g" + std::to_string(i)},
                                    {"genlogin_url", ""},
                                    {"gologin_url", ""},
                                    {"multilogin_url", ""}},
                               {[p](json) { p->set_value(); }, [p](json) { p->set_value(); }},
                               testing_support::catalogue_of_calls());
  }
  for (auto& p : done) p->get_future().wait();
  auto row = call("get_setting", json::object()).value;
  EXPECT_EQ(row["open_api_key"], "key-20");
  EXPECT_EQ(row["gpm_url"], "g20");
}

TEST_F(Settings, ALostMasterKeyReadsAsEmptyNotCiphertext) {
  // deepseek_api_key is sent empty and not null, since a null would make the command save nothing.
  update(json{{"open_api_key", "sk-lost"},
              {"deepseek_api_key", ""},
              {"gpm_url", "g"},
              {"genlogin_url", ""},
              {"gologin_url", ""},
              {"multilogin_url", ""}});
  // Another key's ciphertext cannot be decrypted with this process's master key.
  auto c = connect();
  ASSERT_TRUE(c.exec(
      "UPDATE settings SET open_api_key = 'enc:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'"));
  EXPECT_EQ(call("get_setting", json::object()).value["open_api_key"], "");
}

namespace {

using testing_support::bin;
using testing_support::ProcessResult;
using testing_support::run_process;
using testing_support::TempDir;

// The order counts: the list is compared as a JSON array with the keys reported unreadable.
// flux_pro_api_key is not in it, being saved as null by the test that uses the list.
const std::vector<std::string> kKeyColumns = {"open_api_key", "gemini_api_key", "deepseek_api_key",
                                              "anthropic_api_key", "perperplexity_api_key"};

// A launch of the command-line runner, which goes through the window's own dispatcher.
enum class Launch { normal, store_failing, store_answering_nothing, libcrypto_hidden };

// Launches of the program on one catalogue, data directory and file keyring.
class SettingsAcrossLaunches : public ::testing::Test {
 protected:
  // The catalogue is migrated by a launch of its own. A failure here is fatal, so the test body
  // does not run on a missing schema.
  void SetUp() override {
    ASSERT_EQ(run_process({bin("kestrune-invoke"), "--migrate"}, env(Launch::normal)).exit_code, 0);
  }

  // The cases below replace entries by position, 5 being the password and 6 the preloaded library,
  // so a variable added before them shifts both.
  std::vector<std::string> env(Launch launch) const {
    std::vector<std::string> vars = {"DATABASE_URL=" + (dir.path() / "c.sqlite").string(),
                                     "XDG_DATA_HOME=" + (dir.path() / "data").string(),
                                     "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                     "SECRET_BACKEND=file",
                                     "SECRET_FILE_TEST_PATH=" + (dir.path() / "keyring").string(),
                                     "SECRET_FILE_TEST_PASSWORD=test-password",
                                     "LD_PRELOAD="};
    if (launch == Launch::store_failing) vars[5] = "SECRET_FILE_TEST_PASSWORD=";
    // Like a locked keyring whose unlocking was dismissed: it answers that it holds nothing.
    if (launch == Launch::store_answering_nothing) vars[5] = "SECRET_FILE_TEST_PASSWORD=other";
    if (launch == Launch::libcrypto_hidden)
      vars[6] = "LD_PRELOAD=" + bin("kestrune-test-hide-libcrypto.so");
    return vars;
  }

  json run(Launch launch, const std::string& command, const json& args = json::object()) {
    auto done = run_process({bin("kestrune-invoke"), command, args.dump()}, env(launch));
    EXPECT_EQ(done.exit_code, 0) << command << ": " << done.err;
    // Takes the last line of the output, starting the search before the final newline: for
    // "log\n{}\n", of 7 characters, it starts at 5, finds the newline at 3 and parses from 4.
    // Without an earlier newline the whole output is parsed, and text that is not JSON gives a
    // discarded value instead of an exception.
    auto start = done.out.rfind('\n', done.out.size() - 2);
    return json::parse(done.out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
  }

  // Looks in the data directory that env() hands to the launches through XDG_DATA_HOME.
  bool key_file_exists() const {
    return std::filesystem::exists(dir.path() / "data" / "kestrune" / ".settings-master-key");
  }

  // One directory for all launches of a test, so each launch finds what earlier ones saved; every
  // test gets a new one.
  TempDir dir;
};

// Keys missing from the argument stay missing in the result, so a test can tell a key left out
// from one sent as null.
json settings_with_keys(const json& keys, const std::string& gpm_url) {
  json args = keys;
  args.update(json{
      {"gpm_url", gpm_url}, {"genlogin_url", ""}, {"gologin_url", ""}, {"multilogin_url", ""}});
  return args;
}

}  // namespace

// A launch that cannot read the stored keys says so, and no keystroke of the settings screen
// during it (all ten values as loaded, the unreadable keys left out, or a newly typed key) costs
// the keys that the next normal launch reads.
TEST_F(SettingsAcrossLaunches, KeysThatCannotBeReadAreToldAndKeptForTheNextLaunch) {
  json keys = {{"open_api_key", "sk-open"},       {"gemini_api_key", "g-key"},
               {"deepseek_api_key", "ds-key"},    {"anthropic_api_key", "sk-ant"},
               {"perperplexity_api_key", "pplx"}, {"flux_pro_api_key", nullptr}};
  run(Launch::normal, "update_setting", settings_with_keys(keys, "before"));
  // The keys are saved once, before the loop, so harm done by one kind of failing launch would
  // also show in the rounds after it.
  for (auto failing :
       {Launch::store_failing, Launch::store_answering_nothing, Launch::libcrypto_hidden}) {
    SCOPED_TRACE(static_cast<int>(failing));
    auto read = run(failing, "get_setting");
    ASSERT_TRUE(read["keys_unavailable"].is_object()) << read;
    EXPECT_FALSE(read["keys_unavailable"]["reason"].get<std::string>().empty());
    EXPECT_EQ(read["keys_unavailable"]["keys"], json(kKeyColumns));

    // Sends back for each unreadable key just what this launch answered, as a screen does that
    // saves its fields untouched.
    json as_loaded = keys;
    for (const auto& column : kKeyColumns) as_loaded[column] = read[column];
    run(failing, "update_setting", settings_with_keys(as_loaded, "as loaded"));
    run(failing, "update_setting",
        settings_with_keys(json{{"flux_pro_api_key", nullptr}}, "left out"));
    as_loaded["open_api_key"] = "typed meanwhile";
    run(failing, "update_setting", settings_with_keys(as_loaded, "typed"));
    EXPECT_FALSE(key_file_exists());

    auto next = run(Launch::normal, "get_setting");
    for (const auto& column : kKeyColumns) EXPECT_EQ(next[column], keys[column]) << column;
    // The second update's URL, not "typed": an update without the keys still saves its other
    // values, while one with a newly typed key saves nothing when the key cannot be stored.
    EXPECT_EQ(next["gpm_url"], "left out");
    EXPECT_TRUE(next["keys_unavailable"].is_null()) << next;
  }
}

// Where the store fails before any key was saved, the screen is told that keys cannot be saved,
// and a key typed anyway makes no key file that a later launch, finding the store, would pass by.
TEST_F(SettingsAcrossLaunches, AFailingStoreGetsNoKeyFileBesideIt) {
  auto read = run(Launch::store_failing, "get_setting");
  ASSERT_TRUE(read["keys_unavailable"].is_object()) << read;
  // No key was saved yet, so none is listed as unreadable; the object itself still tells that the
  // store fails.
  EXPECT_EQ(read["keys_unavailable"]["keys"], json::array());
  run(Launch::store_failing, "update_setting",
      settings_with_keys(json{{"open_api_key", "sk-typed"}, {"deepseek_api_key", ""}}, "g"));
  EXPECT_FALSE(key_file_exists());

  auto next = run(Launch::normal, "get_setting");
  EXPECT_TRUE(next["keys_unavailable"].is_null()) << next;
  EXPECT_TRUE(next["open_api_key"].is_null()) << next;
}
