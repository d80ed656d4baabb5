#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

namespace {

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
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    MigratedDb::SetUp();
  }

  json update(json values) {
    auto answer = call("update_setting", std::move(values));
    EXPECT_TRUE(answer.resolved) << answer.error();
    return call("get_setting", json::object()).value;
  }
};

TEST_F(Settings, KeysAreAnsweredAsTypedButNeverStoredInClear) {
  auto fresh = call("get_setting", json::object());
  EXPECT_EQ(fresh.value.dump(),
            R"({"id":1,"open_api_key":null,"anthropic_api_key":null,"perperplexity_api_key":null,)"
            R"("flux_pro_api_key":null,"gpm_url":"http://127.0.0.1:19995",)"
            R"("genlogin_url":"http://127.0.0.1:55550","gologin_url":"","multilogin_url":"",)"
            R"("gemini_api_key":null,"deepseek_api_key":""})");
  auto row = update(json::parse(
      R"({"open_api_key":"sk-test-123","gemini_api_key":null,"deepseek_api_key":"",)"
      R"("anthropic_api_key":null,"perperplexity_api_key":null,"flux_pro_api_key":null,)"
      R"("gpm_url":"http://127.0.0.1:19995","genlogin_url":"http://127.0.0.1:55550",)"
      R"("gologin_url":"","multilogin_url":""})"));
  EXPECT_EQ(row["open_api_key"], "sk-test-123");
  EXPECT_EQ(row["deepseek_api_key"], "");
  EXPECT_TRUE(row["gemini_api_key"].is_null());
  EXPECT_EQ(file_bytes(db_path_).find("sk-test-123"), std::string::npos);
  EXPECT_EQ(scalar("SELECT deepseek_api_key FROM settings"), "");
  EXPECT_NE(scalar("SELECT open_api_key FROM settings"), "sk-test-123");
}

TEST_F(Settings, OlderClearKeysReadUnchangedAndNullDeepseekChangesNothing) {
  auto c = connect();
  ASSERT_TRUE(c.exec("UPDATE settings SET anthropic_api_key = 'clear-old-key'"));
  EXPECT_EQ(call("get_setting", json::object()).value["anthropic_api_key"], "clear-old-key");

  auto row = update(json{{"deepseek_api_key", nullptr},
                         {"open_api_key", "k"},
                         {"gpm_url", "changed"},
                         {"genlogin_url", ""},
                         {"gologin_url", ""},
                         {"multilogin_url", ""}});
  EXPECT_EQ(row["gpm_url"], "http://127.0.0.1:19995");
  EXPECT_EQ(row["anthropic_api_key"], "clear-old-key");
}

TEST_F(Settings, ABurstOfUpdatesEndsWithTheLastOne) {
  std::vector<std::shared_ptr<std::promise<void>>> done;
  for (int i = 1; i <= 20; ++i) {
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
