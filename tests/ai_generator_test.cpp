/*
 * Tests the exchange with a language-model service by pointing MetadataGenerator at local servers
 * instead of the real addresses. generator fills in a prompt, a title and the keys, run calls
 * call_ai and keeps both the returned JSON and the printed text, and the tests compare these with
 * the request that arrived. A failure of any tested kind gives an empty object and a printed line,
 * not an exception, and the key must stay out of that text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ai/metadata_generator.hpp"
#include "net/http.hpp"
#include "support/fake_service.hpp"
#include "support/raw_reply_server.hpp"

using namespace kestrune;

using ai::metadata_generator::json;
using ai::metadata_generator::MetadataGenerator;
using testing_support::FakeService;
using testing_support::RawReplyServer;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Holds the instruction as it looks inside a serialised body: this is a raw string, so the
// backslashes are real characters. The text itself is the prompt "Be SEO", the joining sentence
// and the answer format.
constexpr const char* kSystem = R"(Be SEO. Respond in the following JSON format: {\"title\":\"\"})";

// Sets each of the five keys to "unused" and then gives the real one to the named service alone,
// so a request that took another service's key would show it. A name that matches none, such as
// "OpenAI", leaves them all "unused".
MetadataGenerator generator(const std::string& llm, const std::string& model,
                            const std::string& key) {
  MetadataGenerator g;
  g.ai_prompt.llm = llm;
  g.ai_prompt.model = model;
  g.ai_prompt.prompt = "Be SEO";
  g.ai_prompt.output_json_format = R"({"title":""})";
  g.design_title = "Retro Cat";
  // No expected body contains this text, so a request that included the description would fail the
  // comparison.
  g.design_description = "never sent";
  auto& s = g.setting;
  s.open_api_key = s.anthropic_api_key = s.perperplexity_api_key = s.gemini_api_key =
      s.deepseek_api_key = "unused";
  if (llm == "openai") s.open_api_key = key;
  if (llm == "claude") s.anthropic_api_key = key;
  if (llm == "perplexity") s.perperplexity_api_key = key;
  if (llm == "gemini") s.gemini_api_key = key;
  if (llm == "deepseek") s.deepseek_api_key = key;
  return g;
}

// The headers a request carried, without the ones the HTTP library adds by itself.
Headers sent_headers(const shell::HttpRequest& r) {
  // The order of arrival is kept, so comparing two lists checks the order of the headers too.
  Headers out;
  for (const auto& [name, value] : r.headers)
    if (name != "Host" && name != "Accept" && name != "Content-Length")
      out.emplace_back(name, value);
  return out;
}

// The answer sits at choices[0].message.content here, at content[0].text in the Claude reply, and
// at candidates[0].content.parts[0].text in the Gemini one.
std::string full_chat_reply(const std::string& content) {
  return json{
      {"id", "c1"},
      {"choices", json::array({{{"message", {{"role", "assistant"}, {"content", content}}}}})}}
      .dump();
}
std::string claude_reply(const std::string& text) {
  return json{{"content", json::array({{{"type", "text"}, {"text", text}}})}}.dump();
}
std::string gemini_reply(const std::string& text) {
  return json{
      {"candidates", json::array({{{"content", {{"parts", json::array({{{"text", text}}})}}}}})}}
      .dump();
}

struct Exchange {
  json result;
  std::string printed;
};

// The trace goes to a stream passed in by the caller, which lets a test read it without capturing
// standard output.
Exchange run(const MetadataGenerator& g, const std::string& base) {
  std::ostringstream out;
  auto result = g.call_ai(base, out);
  return {result, out.str()};
}

}  // namespace

// Compares the bodies as text and not as parsed JSON, so the order of the keys and the escaping
// are fixed as well.
TEST(MetadataGenerator, SendsEachProviderItsOwnRequest) {
  struct Case {
    std::string llm, model, key;
    std::string target;
    Headers headers;
    std::string body;
  };
  // This is the tail of a chat body: it closes the outer object, so each case puts only the model
  // and max_tokens in front of it.
  const std::string chat_messages =
      std::string(R"("messages":[{"role":"system","content":")") + kSystem +
      R"("},{"role":"user","content":"*My design title is: Retro Cat."}]})";
  // Gemini gets no model and no token limit in the body; the model is part of the address instead.
  const std::string gemini_body =
      std::string(R"({"system_instruction":{"parts":{"text":")") + kSystem +
      R"("}},"contents":[{"parts":[{"text":"*My design title is: Retro Cat."}]}]})";
  auto claude_body = [](const std::string& model) {
    return R"({"model":")" + model + R"(","max_tokens":4096,"system":")" + kSystem +
           R"(","messages":[{"role":"user","content":"*My design title is: Retro Cat)" +
           R"(. Respond in the following JSON format: {\"title\":\"\"}"}]})";
  };
  const std::vector<Case> cases = {
      {"openai",
       "gpt-4o-mini",
       "sk-t",
       "/v1/chat/completions",
       {{"Authorization", "Bearer sk-t"}, {"Content-Type", "application/json"}},
       R"({"model":"gpt-4o-mini","max_tokens":4096,)" + chat_messages},
      {"deepseek",
       "deepseek-chat",
       "ds-k",
       "/chat/completions",
       {{"Authorization", "Bearer ds-k"}, {"Content-Type", "application/json"}},
       R"({"model":"deepseek-chat","max_tokens":4096,)" + chat_messages},
      {"perplexity",
       "sonar",
       "pp-k",
       "/chat/completions",
       {{"Authorization", "Bearer pp-k"}, {"Content-Type", "application/json"}},
       R"({"model":"sonar","max_tokens":4096,)" + chat_messages},
      // The instruction goes in "system"; the user turn carries the answer format as well.
      {"claude",
       "claude-3-5-haiku",
       "an-k",
       "/v1/messages",
       {{"x-api-key", "an-k"},
        {"anthropic-version", "2023-06-01"},
        {"Content-Type", "application/json"}},
       claude_body("claude-3-5-haiku")},
      {"gemini",
       "gemini-1.5-flash",
       "gm-k",
       "/v1beta/models/gemini-1.5-flash:generateContent?key=gm-k",
       {{"Content-Type", "application/json"}},
       gemini_body},
      // Model and key are percent-encoded in the Gemini address.
      {"gemini",
       "my model/2",
       "k&y=1",
       "/v1beta/models/my%20model%2F2:generateContent?key=k%26y%3D1",
       {{"Content-Type", "application/json"}},
       gemini_body},
      // An absent key still goes out, empty (the stand-in trims the space after "Bearer").
      {"openai",
       "m",
       "",
       "/v1/chat/completions",
       {{"Authorization", "Bearer"}, {"Content-Type", "application/json"}},
       R"({"model":"m","max_tokens":4096,)" + chat_messages},
      {"claude",
       "m",
       "",
       "/v1/messages",
       {{"x-api-key", ""},
        {"anthropic-version", "2023-06-01"},
        {"Content-Type", "application/json"}},
       claude_body("m")},
  };
  FakeService fake;
  fake.answer(200, full_chat_reply(R"({"title":"T"})"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.llm + " " + c.model);
    fake.forget();
    (void)run(generator(c.llm, c.model, c.key), fake.base());
    auto received = fake.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    // Without the encoding, the slash in "my model/2" would add a path segment, and the & in
    // "k&y=1" would end the key parameter and start another.
    EXPECT_EQ(received[0].target, c.target);
    EXPECT_EQ(sent_headers(received[0]), c.headers);
    EXPECT_EQ(received[0].body, c.body);
  }
}

// The fixed words around the missing values are still sent: with no prompt the instruction starts
// at its full stop, and an empty title leaves the colon and the full stop with a space between
// them.
TEST(MetadataGenerator, AbsentTextsAndAnEmptyTitleAddNothing) {
  FakeService fake;
  fake.answer(200, full_chat_reply("{}"));
  auto g = generator("openai", "m", "k");
  g.ai_prompt.prompt.reset();
  g.ai_prompt.output_json_format.reset();
  g.design_title = "";
  (void)run(g, fake.base());
  ASSERT_EQ(fake.received().size(), 1u);
  auto body = json::parse(fake.received()[0].body);
  EXPECT_EQ(body["messages"][0]["content"], ". Respond in the following JSON format: ");
  EXPECT_EQ(body["messages"][1]["content"], "*My design title is: .");
}

// The first printed line is the answer format after parsing: spaces are dropped, and the keys stay
// in the order written, title before tags. Text that is not JSON, JSON that is not an object, and
// an absent format all print {}, and none of them keeps the answer from being read.
TEST(MetadataGenerator, GeminiTracesItsAnswerFormatAsAnObject) {
  FakeService fake;
  fake.answer(200, gemini_reply(R"({"title":"G"})"));
  const std::vector<std::pair<std::optional<std::string>, std::string>> formats = {
      {R"({ "title": "", "tags": "" })", R"({"title":"","tags":""})"},
      {"title, tags", "{}"},
      {"[1]", "{}"},
      {std::nullopt, "{}"},
  };
  for (const auto& [format, traced] : formats) {
    SCOPED_TRACE(format.value_or("(absent)"));
    auto g = generator("gemini", "gemini-1.5-flash", "k");
    g.ai_prompt.output_json_format = format;
    auto e = run(g, fake.base());
    EXPECT_EQ(e.printed.substr(0, e.printed.find('\n')), traced);
    EXPECT_EQ(e.result, json::parse(R"({"title":"G"})"));
  }
}

TEST(MetadataGenerator, ReadsTheAnswerOutOfEachReply) {
  struct Case {
    const char* name;
    std::string llm;
    int status;
    std::string body;
    std::string expected;
  };
  const std::string fenced = "Here you go:\n```json\n{\"title\":\"Cat\"}\n```\nEnjoy!";
  // An answer counts when the whole text is JSON or when a ```json fence holds it. For Claude, an
  // object inside prose is accepted too, but it is cut at the first closing brace:
  // {"title":"Cat","seo":{"a":1}} loses its last brace, no longer parses and gives {}. A broken
  // first fence is not made up for by a good second one.
  const std::vector<Case> cases = {
      {"whole JSON answer", "openai", 200, full_chat_reply(R"( {"title":"Cat","extra":[1]} )"),
       R"({"title":"Cat","extra":[1]})"},
      {"fenced chat answer", "deepseek", 200, full_chat_reply(fenced), R"({"title":"Cat"})"},
      {"fenced Gemini answer", "gemini", 200, gemini_reply(fenced), R"({"title":"Cat"})"},
      {"Claude prose around an object", "claude", 200,
       claude_reply("Sure! {\"title\":\"Cat\",\"n\":2} Hope it helps."),
       R"({"title":"Cat","n":2})"},
      {"an array answer", "perplexity", 200, full_chat_reply("[1,2,3]"), "[1,2,3]"},
      {"a fenced string", "openai", 200, full_chat_reply("x\n```json\n\"just text\"\n```"),
       R"("just text")"},
      {"body that is not JSON", "openai", 502, "<html>Bad gateway</html>", "{}"},
      {"empty choices", "openai", 200, R"({"choices":[]})", "{}"},
      {"answer text that is not a string", "openai", 200,
       R"({"choices":[{"message":{"content":{"title":"Cat"}}}]})", "{}"},
      // What a more lenient reader would accept, and this one must not.
      {"fence in capitals", "openai", 200, full_chat_reply("```JSON\n{\"title\":\"Cat\"}\n```"),
       "{}"},
      {"fence with CRLF line ends", "openai", 200,
       full_chat_reply("```json\r\n{\"title\":\"Cat\"}\r\n```"), "{}"},
      {"chat prose around an object", "openai", 200,
       full_chat_reply("Sure! {\"title\":\"Cat\"} Hope it helps."), "{}"},
      {"Claude nested object stops at the first brace", "claude", 200,
       claude_reply("Here {\"title\":\"Cat\",\"seo\":{\"a\":1}} done"), "{}"},
      {"a broken object in the first fence", "openai", 200,
       full_chat_reply("```json\n{\"title\":\n```\n```json\n{\"title\":\"Cat\"}\n```"), "{}"},
      {"error reply with status 400", "claude", 400,
       R"({"type":"error","error":{"type":"invalid_request_error","message":"bad key"}})", "{}"},
      {"error reply quoting the key", "openai", 401,
       R"({"error":{"message":"Incorrect API key provided: sk-table-key."}})", "{}"},
  };
  FakeService fake;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.answer(c.status, c.body);
    auto e = run(generator(c.llm, "m", "sk-table-key"), fake.base());
    EXPECT_EQ(e.result.dump(), c.expected);
    // Stepping back two characters skips the final newline, so rfind finds the one before the last
    // line: in "a\nb\n" the search starts at 2, finds 1 and leaves "b\n". Gemini prints its format
    // first, so the last line is the one about the reply.
    std::string last_line = e.printed.substr(e.printed.rfind('\n', e.printed.size() - 2) + 1);
    if (json::accept(c.body)) {
      std::string printed = json::parse(c.body).dump();
      // A JSON reply is printed whole, but a key quoted in it must come out as ***. 12 is the
      // length of "sk-table-key".
      if (auto at = printed.find("sk-table-key"); at != std::string::npos)
        printed.replace(at, 12, "***");
      EXPECT_EQ(last_line, printed + "\n");
    } else {
      EXPECT_EQ(last_line, "Error: \n");
    }
  }
}

// These sizes punish a search that starts over: trying each of the 5,242,880 opening braces anew
// and reading to the end would take over ten trillion steps. The cases cover a fence at the end, a
// fence that is not closed, braces that are not closed and an object at the end.
TEST(MetadataGenerator, FiveMegabyteRepliesAreReadInOnePass) {
  const std::string filler(5 * 1024 * 1024, 'x');
  const std::string open_braces(5 * 1024 * 1024, '{');
  struct Case {
    std::string llm, answer, expected;
  };
  const std::vector<Case> cases = {
      {"openai", filler + "\n```json\n{\"title\":\"big\"}\n```", R"({"title":"big"})"},
      {"openai", "```json\n" + filler, "{}"},
      {"claude", open_braces, "{}"},
      {"claude", filler + "{\"title\":\"big\"}", R"({"title":"big"})"},
      // Nested far too deep to print or answer: not JSON.
      {"openai", std::string(2'500'000, '[') + std::string(2'500'000, ']'), "{}"},
  };
  FakeService fake;
  for (const auto& c : cases) {
    fake.answer(200, c.llm == "claude" ? claude_reply(c.answer) : full_chat_reply(c.answer));
    EXPECT_EQ(run(generator(c.llm, "m", "k"), fake.base()).result.dump(), c.expected);
  }
  // Here the deep nesting is the reply body itself. In the table above it was a string inside a
  // valid reply.
  fake.answer(200, std::string(2'500'000, '[') + std::string(2'500'000, ']'));
  auto nested = run(generator("openai", "m", "k"), fake.base());
  EXPECT_EQ(nested.result, json::object());
  EXPECT_EQ(nested.printed, "Error: \n");
}

// A reply past the size limit is not read whole nor printed: the request fails as a failed
// connection does, with one line naming why, whether the reply tells its length or not.
TEST(MetadataGenerator, AReplyOverTheSizeLimitFailsWithOneLine) {
  // The JSON around the text makes the first reply larger still. The second server's head gives no
  // length, so the limit can only be noticed while the bytes arrive.
  const size_t over = net::http::kMaxReplyBytes + 1;
  FakeService with_length;
  with_length.answer(200, full_chat_reply(std::string(over, 'x')));
  RawReplyServer without_length("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n", over);
  for (const auto& base : {with_length.base(), without_length.base()}) {
    auto e = run(generator("openai", "m", "k"), base);
    EXPECT_EQ(e.result, json::object());
    EXPECT_EQ(e.printed, "Error: the reply is larger than 32 MiB and was not read\n") << base;
  }
}

// The service name is matched exactly, capitals included. Keys holding a line break or another
// control character are refused before a connection is made, for Gemini too, where the key travels
// in the address; a tab is allowed.
TEST(MetadataGenerator, NothingIsSentForAnUnknownServiceOrAnUnsendableKey) {
  struct Case {
    std::string llm, key;
    bool sent;
  };
  // The split literals are needed because a hex escape takes every hex digit that follows:
  // "\x01A1" would be read as a single escape.
  const std::vector<Case> cases = {
      {"OpenAI", "k", false},
      {"", "k", false},
      {"gpt", "k", false},
      {"openai", "sk\nA1", false},
      {"claude",
       "sk\x01"
       "A1",
       false},
      {"perplexity",
       "sk\x7f"
       "A1",
       false},
      {"gemini", "sk\rA1", false},
      {"deepseek", "sk\tA1", true},
  };
  FakeService fake;
  fake.answer(200, full_chat_reply(R"({"title":"T"})"));
  for (const auto& c : cases) {
    // Dumping the key as JSON escapes its control characters, which keeps the trace readable.
    SCOPED_TRACE(c.llm + " / " + json(c.key).dump());
    fake.forget();
    auto e = run(generator(c.llm, "m", c.key), fake.base());
    EXPECT_EQ(fake.received().size(), c.sent ? 1u : 0u);
    if (c.sent) continue;
    EXPECT_EQ(e.result, json::object());
    // Gemini normally prints its answer format first, so output that starts with the error shows
    // that the key is checked before that.
    EXPECT_TRUE(e.printed.starts_with("Error: ")) << e.printed;
    EXPECT_EQ(e.printed.find('\n'), e.printed.size() - 1) << "one line";
    // A1 is the part of the key after the control character, so this also catches a message that
    // quotes only the rest of the key.
    EXPECT_EQ(e.printed.find("A1"), std::string::npos) << e.printed;
  }
}

// A refused connection must fail quickly, without a long wait or many retries; ten seconds leaves
// room for a slow machine.
TEST(MetadataGenerator, AClosedPortGivesAnEmptyObjectAtOnceWithoutTheKey) {
  for (std::string llm : {"openai", "gemini"}) {
    auto started = std::chrono::steady_clock::now();
    auto e = run(generator(llm, "gemini-1.5-flash", "secret-key-77"), "http://127.0.0.1:1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(e.result, json::object());
    // For Gemini the format line comes first, so the error has to be looked up. If there is none,
    // substr throws and the test fails.
    auto error_line = e.printed.substr(e.printed.find("Error: "));
    EXPECT_NE(error_line.find("127.0.0.1"), std::string::npos) << error_line;
    EXPECT_EQ(e.printed.find("secret-key-77"), std::string::npos) << e.printed;
    // Gemini's key is in the query of the address, so an error that quoted the whole address would
    // give it away. The message may name the host, but nothing from the query.
    EXPECT_EQ(e.printed.find("key="), std::string::npos) << e.printed;
  }
}
