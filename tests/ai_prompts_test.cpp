#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/dispatch_call.hpp"
#include "support/fake_service.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;
using testing_support::FakeService;

namespace {

// The order counts as well as the names: the tests compare this list with keys_of() as a whole
// vector, so moving a member in the answer fails them even when its value is right.
const std::vector<std::string> kPromptKeys = {"id",
                                              "prompt",
                                              "output_json_format",
                                              "additional_info",
                                              "created_at",
                                              "updated_at",
                                              "llm",
                                              "model",
                                              "platform",
                                              "name"};

std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Builds the smallest argument set the tests create a prompt with. Members of extra replace
// defaults of the same name and add the rest, so {"llm": "gpt"} changes the service while the
// model, platform and name stay as they are here.
json new_prompt(json extra = json::object()) {
  json args = {{"llm", "openai"}, {"model", "gpt-4o-mini"}, {"platform", "MERCH"}, {"name", "N"}};
  args.update(extra);
  return args;
}

}  // namespace

// Each test relies on a database holding just the seeded prompts 1, 2 and 3. That is why the first
// prompt a test creates is expected under id 4.
class AiPrompts : public testing_support::MigratedDb {};

TEST_F(AiPrompts, SeededPromptsAreAnsweredWithTheirStoredTimes) {
  auto teepublic = call("get_ai_prompt", R"({"prompt_id": 2})");
  ASSERT_TRUE(teepublic.resolved) << teepublic.error();
  EXPECT_EQ(keys_of(teepublic.value), kPromptKeys);
  EXPECT_EQ(teepublic.value["name"], "Teepublic AI Prompt");
  EXPECT_EQ(teepublic.value["platform"], "TEEPUBLIC");
  // The format is answered as text that happens to contain JSON, not as a nested object, so it is
  // compared with a string.
  EXPECT_EQ(teepublic.value["output_json_format"],
            R"({"title":"","main_tag":"","supporting_tags":"","description":""})");
  EXPECT_EQ(teepublic.value["created_at"], "2024-08-06T02:32:48.524421");
  EXPECT_EQ(teepublic.value["updated_at"], "2024-08-06T02:32:48.524421");
  EXPECT_TRUE(teepublic.value["prompt"].is_string());

  auto all = call("query_ai_prompts", "{}");
  ASSERT_EQ(all.value.size(), 3u);
  std::set<int> ids;
  for (const auto& p : all.value) ids.insert(p["id"].get<int>());
  EXPECT_EQ(ids, (std::set<int>{1, 2, 3}));

  // An unknown id is not an error when reading: the call resolves with null. Updating the same id
  // is rejected instead.
  auto missing = call("get_ai_prompt", R"({"prompt_id": 999})");
  EXPECT_TRUE(missing.resolved && missing.value.is_null());
}

TEST_F(AiPrompts, CreateStoresAbsentTextsAsNullAndComesFirstInTheList) {
  // Covers both ways of giving no text: prompt is passed as an explicit null, while
  // output_json_format and additional_info are left out.
  auto created = call("create_ai_prompt", new_prompt({{"prompt", nullptr}, {"llm", "OpenAI"}}));
  ASSERT_TRUE(created.resolved) << created.error();
  EXPECT_EQ(keys_of(created.value), kPromptKeys);
  EXPECT_EQ(created.value["id"], 4);
  EXPECT_EQ(created.value["llm"], "OpenAI");
  for (const char* absent : {"prompt", "output_json_format", "additional_info"})
    EXPECT_TRUE(created.value[absent].is_null()) << absent;
  EXPECT_EQ(created.value["created_at"], created.value["updated_at"]);
  // quote() turns an SQL NULL into the word NULL and an empty string into two quote marks, so the
  // joined text tells the two apart. Without it, a single NULL operand would make the whole
  // concatenation NULL.
  EXPECT_EQ(scalar("SELECT quote(prompt) || quote(output_json_format) || quote(additional_info) "
                   "FROM ai_prompts WHERE id = 4"),
            "NULLNULLNULL");
  EXPECT_EQ(call("query_ai_prompts", "{}").value[0], created.value);
  EXPECT_EQ(call("get_ai_prompt", R"({"prompt_id": 4})").value, created.value);
}

TEST_F(AiPrompts, UpdateWritesEveryTextButNeitherTime) {
  auto created =
      call("create_ai_prompt",
           new_prompt({{"output_json_format", R"({"title":""})"}, {"additional_info", "note"}}));
  ASSERT_TRUE(created.resolved) << created.error();
  // The two texts set at creation, output_json_format and additional_info, are left out here on
  // purpose, to show that an update overwrites them with null and does not keep the old values.
  auto updated = call("update_ai_prompt", json{{"prompt_id", 4},
                                               {"prompt", "Write well"},
                                               {"llm", "claude"},
                                               {"model", "claude-3-5-haiku"},
                                               {"platform", "REDBUBBLE"},
                                               {"name", "Renamed"}});
  ASSERT_TRUE(updated.resolved) << updated.error();
  // Starting from the created answer carries over id, created_at and updated_at, so comparing
  // whole objects also proves that the update leaves both times alone.
  json expected = created.value;
  expected["prompt"] = "Write well";
  expected["output_json_format"] = nullptr;
  expected["additional_info"] = nullptr;
  expected["llm"] = "claude";
  expected["model"] = "claude-3-5-haiku";
  expected["platform"] = "REDBUBBLE";
  expected["name"] = "Renamed";
  EXPECT_EQ(updated.value, expected);
  EXPECT_EQ(call("get_ai_prompt", R"({"prompt_id": 4})").value, expected);

  auto missing = call("update_ai_prompt", new_prompt({{"prompt_id", 999}}));
  EXPECT_FALSE(missing.resolved);
  EXPECT_EQ(missing.error(), "Error updating merch metadata: Record not found");
}

TEST_F(AiPrompts, DeleteAnswersNullWhetherOrNotThePromptExists) {
  // Prompt 2 is seeded and 999 does not exist; both must give the same answer.
  for (int id : {2, 999}) {
    // The printed output has to be checked too, because a delete that fails in the database also
    // answers null and differs only by printing "error".
    testing::internal::CaptureStdout();
    auto deleted = call("delete_ai_prompt", json{{"prompt_id", id}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(deleted.resolved && deleted.value.is_null()) << deleted.error();
  }
  EXPECT_EQ(column("SELECT id FROM ai_prompts ORDER BY id"), (std::vector<std::string>{"1", "3"}));
}

TEST_F(AiPrompts, ADatabaseFailureAnswersEachCommandsOwnWay) {
  auto c = connect();
  // With the table gone, every command in the list below fails inside the database and not on its
  // arguments.
  ASSERT_TRUE(c.exec("DROP TABLE ai_prompts"));
  struct Case {
    const char* command;
    json args;
    bool resolved;
    std::string answer;  // the whole value, or the start of the rejection text
    std::string printed;
  };
  // Reading and deleting hide the failure behind an empty list or null, while creating, updating
  // and testing reject with their own prefix. The prefixes are matched letter for letter, so
  // rewording one in the program means changing it here.
  const std::vector<Case> cases = {
      {"query_ai_prompts", json::object(), true, "[]", ""},
      {"get_ai_prompt", {{"prompt_id", 1}}, true, "null", ""},
      {"delete_ai_prompt", {{"prompt_id", 1}}, true, "null", "error\n"},
      {"create_ai_prompt", new_prompt(), false, "Error creating amz metadata: ", ""},
      {"update_ai_prompt", new_prompt({{"prompt_id", 1}}), false,
       "Error updating merch metadata: ", ""},
      {"test_ai_prompt",
       {{"prompt_id", 1}, {"test_title", "t"}, {"additional_info", ""}},
       false,
       "Error testing AI prompt: ",
       ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    testing::internal::CaptureStdout();
    auto answer = call(k.command, k.args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.printed);
    // A fatal check, since the branch below reads either the value or the error depending on this
    // flag.
    ASSERT_EQ(answer.resolved, k.resolved) << answer.error();
    if (k.resolved) {
      EXPECT_EQ(answer.value.dump(), k.answer);
    } else {
      // Only the start is compared because the rest is the database's message; the size check then
      // makes sure that the message is not empty.
      EXPECT_TRUE(answer.error().starts_with(k.answer)) << answer.error();
      EXPECT_GT(answer.error().size(), k.answer.size()) << "the database's own text follows";
    }
  }
}

TEST_F(AiPrompts, PromptTestFailsBeforeSendingWithoutAPromptOrSettings) {
  auto missing = call("test_ai_prompt", R"({"prompt_id": 999, "test_title": "t",
                                            "additional_info": ""})");
  EXPECT_FALSE(missing.resolved);
  EXPECT_EQ(missing.error(), "Error testing AI prompt: Record not found");

  // A prompt naming no service answers the empty object: there is nowhere to send it.
  ASSERT_TRUE(call("create_ai_prompt", new_prompt({{"llm", "gpt"}})).resolved);
  // Id 4 is the prompt just created with the service name "gpt".
  auto unknown = call("test_ai_prompt", R"({"prompt_id": 4, "test_title": "t",
                                            "additional_info": ""})");
  EXPECT_TRUE(unknown.resolved) << unknown.error();
  EXPECT_EQ(unknown.value, json::object());

  auto c = connect();
  // Prompt 1 still exists, so the command gets past the prompt lookup and the rejection can only
  // be about the missing settings.
  ASSERT_TRUE(c.exec("DELETE FROM settings"));
  auto no_settings = call("test_ai_prompt", R"({"prompt_id": 1, "test_title": "t",
                                                "additional_info": ""})");
  EXPECT_FALSE(no_settings.resolved);
  EXPECT_EQ(no_settings.error(), "Error testing AI prompt: there is no settings row");
}

// The whole program: keys stored through the settings command, the services' addresses moved to
// a stand-in at start-up.
class PromptTestProgram : public ::testing::Test {
 protected:
  // Every call in a test uses the same c.sqlite, which is how a key stored by one run of the
  // program is found by the next.
  testing_support::ProcessResult invoke(const std::string& command, const json& args,
                                        const std::string& ai_base) const {
    return testing_support::invoke_program(dir_.path(), (dir_.path() / "c.sqlite").string(),
                                           command, args.dump(), ai_base);
  }

  // Returns the last printed line with its newline. The search starts at size() - 2 to step over
  // the final newline: for "a\nb\n" it starts at index 2, finds the break at index 1 and returns
  // "b\n". With a single line there is no earlier break and the whole text comes back.
  static std::string answer_line(const std::string& out) {
    auto start = out.rfind('\n', out.size() - 2);
    return out.substr(start == std::string::npos ? 0 : start + 1);
  }

  testing_support::TempDir dir_;
};

TEST_F(PromptTestProgram, AsksTheStoredPromptsServiceWithTheStoredKey) {
  FakeService fake;
  // The content member is itself JSON written as a string. The program has to parse it a second
  // time, and members the prompt's format does not mention, such as odd, must survive.
  fake.answer(200, R"({"choices":[{"message":{"content":"{\"title\":\"T\",\"odd\":[1]}"}}]})");
  auto stored = invoke("update_setting",
                       {{"open_api_key", "sk-t"},
                        {"deepseek_api_key", ""},
                        {"gpm_url", ""},
                        {"genlogin_url", ""},
                        {"gologin_url", ""},
                        {"multilogin_url", ""}},
                       fake.base());
  ASSERT_EQ(stored.exit_code, 0) << stored.err;

  // Two runs that differ only in the note, so that the two request bodies can be compared
  // afterwards.
  for (const char* info : {"first note", "second note"}) {
    auto tested = invoke("test_ai_prompt",
                         {{"prompt_id", 2}, {"test_title", "Retro Cat"}, {"additional_info", info}},
                         fake.base());
    ASSERT_EQ(tested.exit_code, 0) << tested.err;
    EXPECT_EQ(answer_line(tested.out), R"({"title":"T","odd":[1]})"
                                       "\n");
    EXPECT_NE(tested.out.find("[Peers] OpenAI at " + fake.base() + "\n"), std::string::npos)
        << tested.out;
    // The stored key may go into the request header but must not show up in the printed output.
    EXPECT_EQ(tested.out.find("sk-t"), std::string::npos) << tested.out;
  }
  auto received = fake.received();
  // Exactly two requests: storing the settings contacts nobody, and each prompt test asks once.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].target, "/v1/chat/completions");
  EXPECT_EQ(received[0].header("Authorization"), "Bearer sk-t");
  auto body = json::parse(received[0].body);
  EXPECT_EQ(body["model"], "gpt-3.5-turbo");
  EXPECT_EQ(body["messages"][1]["content"], "*My design title is: Retro Cat.");
  EXPECT_EQ(received[1].body, received[0].body) << "the note is never sent";

  // Nothing is expected to listen on port 1, so the connection fails. That is not a failed
  // command: it exits with 0, answers an empty object and prints the error on a line before it.
  auto closed =
      invoke("test_ai_prompt", {{"prompt_id", 1}, {"test_title", "t"}, {"additional_info", ""}},
             "http://127.0.0.1:1");
  ASSERT_EQ(closed.exit_code, 0) << closed.err;
  EXPECT_EQ(answer_line(closed.out), "{}\n");
  EXPECT_NE(closed.out.find("Error: "), std::string::npos) << closed.out;
  EXPECT_EQ(closed.out.find("sk-t"), std::string::npos) << closed.out;
}

TEST_F(PromptTestProgram, OnlyLoopbackOverridesAreTakenEachReportedOnOneLine) {
  auto env =
      std::vector<std::string>{"DATABASE_URL=" + (dir_.path() / "c.sqlite").string(),
                               "XDG_DATA_HOME=" + (dir_.path() / "data").string(),
                               "KESTRUNE_OPENAI_BASE=http://127.0.0.1:8080",
                               "KESTRUNE_ANTHROPIC_BASE=https://localhost:9443/",
                               "KESTRUNE_GEMINI_BASE=http://[::1]:7000",
                               "KESTRUNE_DEEPSEEK_BASE=https://api.example.com",
                               "KESTRUNE_PERPLEXITY_BASE=http://127.0.0.1.example.com:80",
                               "KESTRUNE_GPMLOGIN_BASE=http://user@127.0.0.1:19995",
                               "KESTRUNE_GENLOGIN_BASE=http://127.0.0.1:55550/api",
                               "KESTRUNE_OMNILOGIN_BASE=http://127.0.0.1:99999",
                               "KESTRUNE_TEST_CA_FILE=" + (dir_.path() / "missing.pem").string()};
  auto r =
      testing_support::run_process({testing_support::bin("kestrune-invoke"), "--migrate"}, env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string ignored =
      " ignored: only http(s)://127.0.0.1, localhost or [::1] with a port "
      "is accepted\n";
  // The whole output is compared, so an extra or reordered line fails. The path comes from
  // XDG_DATA_HOME although DATABASE_URL names another file, the trailing slash of the Anthropic
  // address is dropped, and a refused variable is reported by name without its value.
  EXPECT_EQ(r.out, (dir_.path() / "data" / "kestrune" / "kestrune-1.0.1.sqlite").string() + "\n" +
                       "[Peers] OpenAI at http://127.0.0.1:8080\n"
                       "[Peers] Anthropic at https://localhost:9443\n"
                       "[Peers] Gemini at http://[::1]:7000\n"
                       "[Peers] KESTRUNE_DEEPSEEK_BASE" +
                       ignored + "[Peers] KESTRUNE_PERPLEXITY_BASE" + ignored +
                       "[Peers] KESTRUNE_GPMLOGIN_BASE" + ignored +
                       "[Peers] KESTRUNE_GENLOGIN_BASE" + ignored +
                       "[Peers] KESTRUNE_OMNILOGIN_BASE" + ignored +
                       "[Peers] KESTRUNE_TEST_CA_FILE ignored: cannot read " +
                       (dir_.path() / "missing.pem").string() + "\n");
}
