/*
 * Runs the listing-text commands end to end against a temporary database and a local fake AI
 * service, then checks the JSON on the last output line, the requests the fake received and the
 * rows left in the metadata tables. The fixture seeds products and import processes; invoke runs
 * one command, batch wraps it for a whole import process, and answer_of reads the result. A fake
 * needs its reply set before a command that will ask it. The last test goes through call instead
 * and captures standard output itself.
 */
#include <gtest/gtest.h>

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

// An OpenAI-style reply whose message holds `content`.
std::string chat_reply(const std::string& content) {
  // The innermost braces make objects and json::array makes the list of one choice, so content "T"
  // becomes {"choices":[{"message":{"content":"T"}}]}. The dump escapes quotes and line breaks in
  // the content, which lets a test pass JSON text as the answer.
  return json{{"choices", json::array({{{"message", {{"content", content}}}}})}}.dump();
}

// Loopback port 1, where nothing is expected to listen: a connection is refused at once, so a
// failed request can be tested without leaving the machine.
constexpr const char* kClosedPort = "http://127.0.0.1:1";

// The four tables a batch can fill. Their order here is also the order of the blocks of rows in
// all_metadata_rows.
const std::vector<std::string> kMetadataTables = {
    "merch_product_metadata", "tiktok_shop_product_metadata", "teepublic_product_metadata",
    "redbubble_product_metadata"};

}  // namespace

// Products 10, 11 and 12 in import process 1; the seeded prompts 1 to 3 name "openai". The
// program runs whole, with the language-model services moved to a stand-in.
class Generation : public testing_support::MigratedDb {
 protected:
  // The base SetUp has to run first, because the inserts need the migrated tables to exist.
  void SetUp() override {
    MigratedDb::SetUp();
    // The links are inserted as 10, 12, 11, yet the batch tests expect new rows in the order 12,
    // 11, 10. Neither insertion order nor its reverse gives that, so the ids asserted below also
    // pin the order in which a batch takes its products. Process 2 is left without products,
    // product 11 has no description or link, and product 12 has no colour, which is where the
    // NULLs in the expected rows come from.
    exec(R"sql(
      INSERT INTO products (id, title, description, link, design_color) VALUES
        (10, 'Cat', 'About cats', '/designs/cat.png', '#112233'),
        (11, 'Dog', NULL, NULL, '#445566'),
        (12, 'Fox', NULL, '/designs/fox.png', NULL);
      INSERT INTO import_processes (id, note, import_path) VALUES (1, 'F', '/f'), (2, 'E', '/e');
      INSERT INTO product_import_processes (import_process_id, product_id) VALUES
        (1, 10), (1, 12), (1, 11);
    )sql");
  }

  // A failing ASSERT_TRUE returns from this helper only: the test is marked as failed but its body
  // carries on. One string may hold several statements, as the seed does.
  void exec(const std::string& sql) {
    auto c = connect();
    ASSERT_TRUE(c.exec(sql)) << sql;
  }

  testing_support::ProcessResult invoke(const std::string& command, const json& args,
                                        const std::string& ai_base) const {
    // Each run gets the test's own directory and database file, so a later run sees what an
    // earlier one stored, such as the key from store_openai_key.
    return testing_support::invoke_program(dir_.path(), db_path_, command, args.dump(), ai_base);
  }

  // The answer: the last line of standard output.
  static json answer_of(const testing_support::ProcessResult& r) {
    // Trailing newlines are skipped first, or the search for the start of the line would stop at
    // the end of the text. For "a\n{}\n" the last other character is at 3, the newline before it
    // at 1, and parsing starts at 2; the newline left at the end is whitespace to the parser.
    // Output of a single line is parsed from 0, and empty output makes parse throw, which fails
    // the test.
    auto end = r.out.find_last_not_of('\n');
    auto start = r.out.rfind('\n', end);
    return json::parse(r.out.substr(start == std::string::npos ? 0 : start + 1));
  }

  // The key is stored through the program's own command, so it passes the same path as a user's.
  // The other fields are sent as empty strings, and the base address is the closed port, so no
  // fake service counts a request from this step.
  void store_openai_key(const std::string& key) {
    auto stored = invoke("update_setting",
                         {{"open_api_key", key},
                          {"deepseek_api_key", ""},
                          {"gpm_url", ""},
                          {"genlogin_url", ""},
                          {"gologin_url", ""},
                          {"multilogin_url", ""}},
                         kClosedPort);
    ASSERT_EQ(stored.exit_code, 0) << stored.err;
  }

  testing_support::ProcessResult batch(const std::string& platform, const std::string& ai_base,
                                       int prompt_id = 1, int import_process_id = 1) const {
    // The platform, the note and the prompt id are also what the command prints first, which the
    // tests compare with the output.
    return invoke("gen_metadata_for_product_import_process",
                  {{"import_process_id", import_process_id},
                   {"platform", platform},
                   {"ai_prompt_id", prompt_id},
                   {"additional_info", "a note"}},
                  ai_base);
  }

  // Every metadata row of the four batch tables, every column, as SQLite quotes it.
  std::vector<std::string> all_metadata_rows() {
    // Lets a test compare the tables before and after a run, so that an added, changed or lost row
    // shows up, whichever column it is in.
    std::vector<std::string> rows;
    for (const auto& table : kMetadataTables) {
      auto c = connect();
      auto names = column("SELECT name FROM pragma_table_info('" + table + "')");
      std::string quoted = "'" + table + "'";
      // The column names come from the schema, so a new column is compared without a change here.
      // quote() is needed because || with a NULL operand gives NULL, which would blank the whole
      // row; it also keeps NULL apart from ''. A row reads like
      // 'merch_product_metadata'|1|12|'m'|NULL.
      for (const auto& name : names) quoted += " || '|' || quote(" + name + ")";
      for (auto& row : column("SELECT " + quoted + " FROM " + table + " ORDER BY id"))
        rows.push_back(std::move(row));
    }
    return rows;
  }
};

// Checks how each command turns a model's answer into its own record: the fields come in a fixed
// order, a missing field or one that is not a string becomes "", and keys the record does not have
// are not answered.
TEST_F(Generation, EachCommandAnswersItsRecordFromTheAnswersStringsAndTags) {
  store_openai_key("sk-live");
  struct Case {
    const char* command;
    const char* product_key;
    std::string content;
    std::string answer;
  };
  // Tags given as one string are split at commas and trimmed, Unicode spaces included, and empty
  // parts stay: " a , b,,c, " gives a, b, "", c, "". Even "" gives one empty tag. Tags given as an
  // array keep their strings untrimmed and drop the rest, so ["x",1," y ",null] gives "x" and " y
  // ". An answer that is an array instead of an object leaves every field empty.
  const std::vector<Case> cases = {
      {"gen_merch_metadata", "product_id", "Here:\n```json\n{\"title\":\"T1\",\"bullet_1\":5}\n```",
       R"({"title":"T1","bullet_1":"","bullet_2":"","section":"","brand":""})"},
      {"gen_teepublic_metadata", "product_id",
       R"({"title":"T","main_tag":"m","supporting_tags":" a , b,,c, "})",
       R"({"title":"T","description":"","main_tag":"m","supporting_tags":["a","b","","c",""]})"},
      {"gen_redbubble_metadata", "product_id",
       "{\"tags\":\"\u00a0x ,\u3000y\u2003\",\"description\":\" D \"}",
       R"({"title":"","description":" D ","tags":["x","y"]})"},
      {"gen_redbubble_metadata", "product_id", R"({"tags":["x",1," y ",null],"title":7})",
       R"({"title":"","description":"","tags":["x"," y "]})"},
      {"gen_teepublic_metadata", "product_id", R"({"supporting_tags":""})",
       R"({"title":"","description":"","main_tag":"","supporting_tags":[""]})"},
      {"gen_tiktokshop_metadata", "product_id",
       R"({"category":"C","brand":"B","title":"T","product_description_generator":null})",
       R"({"title":"T","category":"C","brand":"B","product_description_generator":""})"},
      {"gen_amz_metadata", "product_id_value", R"(["title","description"])",
       R"({"title":"","description":"","keywords":""})"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.command) + " " + k.content);
    FakeService fake;
    fake.answer(200, chat_reply(k.content));
    auto r = invoke(k.command, {{k.product_key, 10}, {"ai_prompt_id", 1}, {"additional_info", "x"}},
                    fake.base());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Comparing the dumps checks the order of the keys as well as their values.
    EXPECT_EQ(answer_of(r).dump(), k.answer);
    // The stored key must reach the service, as the header check below shows, but must not appear
    // in what the program prints.
    EXPECT_EQ(r.out.find("sk-live"), std::string::npos);
    auto received = fake.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].header("Authorization"), "Bearer sk-live");
    // The second message is the user's turn. It carries the title alone: neither the product's
    // description nor the additional_info value is in it.
    EXPECT_EQ(json::parse(received[0].body)["messages"][1]["content"], "*My design title is: Cat.");
  }
}

// No key is stored here, and the request still goes out, since the settings row itself is present.
// The parsed answer is printed on a line of its own before the record; a reply without JSON prints
// as {}. The newline on both sides of the searched text makes sure the whole line matches.
TEST_F(Generation, TeepublicPrintsTheWholeAnswerEvenWhenItIsEmpty) {
  FakeService fake;
  const std::string content = R"({"title":"T","main_tag":"m","supporting_tags":" a , b,,c, "})";
  for (const auto& [reply, line] :
       std::vector<std::pair<std::string, std::string>>{{content, content}, {"no json", "{}"}}) {
    fake.answer(200, chat_reply(reply));
    auto r =
        invoke("gen_teepublic_metadata",
               {{"product_id", 11}, {"ai_prompt_id", 2}, {"additional_info", ""}}, fake.base());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\n" + line + "\n"), std::string::npos) << r.out;
  }
}

// A missing prompt or product is not an error: the command exits with 0, prints which one it could
// not find and answers fixed texts. The TikTok Shop texts do not match their field names (category
// answers "Description"), and the test pins them as they are.
TEST_F(Generation, AMissingPromptOrProductAnswersThePlaceholdersWithoutARequest) {
  FakeService fake;
  fake.answer(200, chat_reply(R"({"title":"never asked"})"));
  struct Case {
    const char* command;
    const char* product_key;
    std::string placeholders;
  };
  const std::vector<Case> cases = {
      {"gen_merch_metadata", "product_id",
       R"({"title":"Title","bullet_1":"Bullet 1","bullet_2":"Bullet 2","section":"Section","brand":"Brand"})"},
      {"gen_tiktokshop_metadata", "product_id",
       R"({"title":"Title","category":"Description","brand":"Keywords","product_description_generator":"Keywords"})"},
      {"gen_teepublic_metadata", "product_id",
       R"({"title":"Title","description":"Description","main_tag":"Main Tags","supporting_tags":[]})"},
      {"gen_redbubble_metadata", "product_id",
       R"({"title":"Title","description":"Description","tags":[]})"},
      {"gen_amz_metadata", "product_id_value",
       R"({"title":"Title","description":"Description","keywords":"Keywords"})"},
  };
  for (const auto& k : cases) {
    // Each pair leaves out one record and keeps the other: prompt 12345 with the seeded product
    // 10, then product 999 with the seeded prompt 1. That ties the printed line to the record that
    // is missing.
    for (const auto& [product, prompt, printed] : std::vector<std::tuple<int, int, std::string>>{
             {10, 12345, "Cannot find AI prompt\n"}, {999, 1, "Cannot find product\n"}}) {
      SCOPED_TRACE(std::string(k.command) + " " + printed);
      auto r = invoke(k.command,
                      {{k.product_key, product}, {"ai_prompt_id", prompt}, {"additional_info", ""}},
                      fake.base());
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(answer_of(r).dump(), k.placeholders);
      EXPECT_NE(r.out.find(printed), std::string::npos) << r.out;
    }
  }
  // Checked once after all ten runs, as the fake collects requests across them.
  EXPECT_TRUE(fake.received().empty());
}

// A missing settings row, unlike a missing prompt or product, ends the command with exit code 1
// before a request is made.
TEST_F(Generation, WithoutASettingsRowEveryGenerationFailsBeforeSending) {
  FakeService fake;
  fake.answer(200, chat_reply(R"({"title":"never asked"})"));
  exec("DELETE FROM settings");
  for (const char* command : {"gen_merch_metadata", "gen_tiktokshop_metadata",
                              "gen_teepublic_metadata", "gen_redbubble_metadata"}) {
    auto r = invoke(command, {{"product_id", 10}, {"ai_prompt_id", 1}, {"additional_info", ""}},
                    fake.base());
    EXPECT_EQ(r.exit_code, 1) << command;
    EXPECT_EQ(r.err, "Error reading settings: there is no settings row\n") << command;
  }
  // This command takes the product under product_id_value, so it cannot share the loop above. Sent
  // with product_id, it is refused for the missing argument.
  auto amz =
      invoke("gen_amz_metadata",
             {{"product_id_value", 10}, {"ai_prompt_id", 1}, {"additional_info", ""}}, fake.base());
  EXPECT_EQ(amz.exit_code, 1);
  auto wrong_key =
      invoke("gen_amz_metadata", {{"product_id", 10}, {"ai_prompt_id", 1}, {"additional_info", ""}},
             fake.base());
  EXPECT_EQ(wrong_key.exit_code, 1);
  EXPECT_NE(wrong_key.err.find("missing required key product_id_value"), std::string::npos);

  // The batch stops at the first product that needs a generation: 12 has its row, 11 does not.
  exec("INSERT INTO merch_product_metadata (product_id, title) VALUES (12, 'kept')");
  // The batch reaches product 12 first and passes it over, because a Merch row is there already,
  // then fails at 11. The only row left is therefore the one inserted above, and product 10 is not
  // reached.
  auto run = batch("merch", fake.base());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Error reading settings: there is no settings row\n");
  EXPECT_EQ(column("SELECT product_id FROM merch_product_metadata"),
            std::vector<std::string>{"12"});
  EXPECT_TRUE(fake.received().empty());
}

// A title is missing only when it is empty or there is no row: the single space of product 12
// counts as a title, so its row stays as it was. Product 11 has a row with an empty title, which
// is updated in place, and product 10 gets a new row. Product 11's own title is empty too, and
// that does not stop its generation.
TEST_F(Generation, TeepublicBatchFillsOnlyRowsWithoutATitle) {
  exec(R"sql(
    UPDATE products SET title = ' ' WHERE id = 12;
    UPDATE products SET title = '' WHERE id = 11;
    INSERT INTO teepublic_product_metadata (id, product_id, title, description, print_on_front)
      VALUES (1, 12, ' ', 'kept', 1), (2, 11, '', 'old', 1);
  )sql");
  FakeService fake;
  fake.answer(200, chat_reply(R"({"title":"New","main_tag":"m","supporting_tags":["p","q"],)"
                              R"("description":"d"})"));
  auto r = batch("teepublic", fake.base(), 2);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(answer_of(r), (json{{"needed", 2}, {"answered", 2}, {"written", 2}}));
  EXPECT_EQ(fake.received().size(), 2u);
  EXPECT_NE(r.out.find("teepublic\na note\n2\n"), std::string::npos) << r.out;
  // The trace tells whether a product has a row, not whether the row has a title, so the order 12,
  // 11, 10 prints true, true, false.
  const std::string trace = "teepublic_metadata.clone().is_some(): ";
  auto true_at = r.out.find(trace + "true\n");
  auto second_true = r.out.find(trace + "true\n", true_at + 1);
  auto false_at = r.out.find(trace + "false\n");
  // npos is the largest size_t, so a missing first or second match already breaks one of the
  // comparisons; only the last position needs its own check.
  EXPECT_TRUE(true_at < second_true && second_true < false_at && false_at != std::string::npos)
      << r.out;
  // The update leaves print_on_front at 1, while the new row has NULL there. The tags are stored
  // joined as 'p, q', and the colour is copied from the product's design_color.
  EXPECT_EQ(column("SELECT id || '|' || product_id || '|' || quote(title) || '|' || "
                   "quote(description) || '|' || quote(main_tag) || '|' || "
                   "quote(supporting_tags) || '|' || quote(color) || '|' || quote(print_on_front) "
                   "FROM teepublic_product_metadata ORDER BY id"),
            (std::vector<std::string>{"1|12|' '|'kept'|NULL|NULL|NULL|1",
                                      "2|11|'New'|'d'|'m'|'p, q'|'#445566'|1",
                                      "3|10|'New'|'d'|'m'|'p, q'|'#112233'|NULL"}));
}

TEST_F(Generation, AnUnreadableTeepublicRowIsGeneratedAgainWithoutTheTrace) {
  // A row id beyond 32 bits cannot be read, so the lookup fails although the row has a title.
  exec(
      "INSERT INTO teepublic_product_metadata (id, product_id, title) "
      "VALUES (3000000000, 10, 'Titled'); DELETE FROM product_import_processes "
      "WHERE product_id <> 10");
  FakeService fake;
  fake.answer(200, chat_reply(R"({"title":"New"})"));
  auto r = batch("teepublic", fake.base());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A lookup that finds no row prints false, so the absence of the line altogether is what tells a
  // failed lookup from an empty one.
  EXPECT_EQ(r.out.find("teepublic_metadata.clone().is_some()"), std::string::npos) << r.out;
  EXPECT_EQ(fake.received().size(), 1u);
  // The titled row is not touched; a second row is added for the same product. SQLite gives it the
  // next id after the largest, 3000000001, so it sorts last.
  EXPECT_EQ(
      column("SELECT title || '|' || quote(color) FROM teepublic_product_metadata ORDER BY id"),
      (std::vector<std::string>{"Titled|NULL", "New|'#112233'"}));
}

// For Merch the existence of a row is enough to pass a product over, whatever the row holds, so
// texts edited by hand survive a batch.
TEST_F(Generation, MerchBatchAddsRowsOnlyForProductsWithout) {
  exec(
      "INSERT INTO merch_product_metadata (id, product_id, title, bullet1) "
      "VALUES (1, 10, 'Edited', 'by hand')");
  FakeService fake;
  fake.answer(200, chat_reply(R"({"title":"T","bullet_1":"B1","bullet_2":"B2",)"
                              R"("section":"S","brand":"Br"})"));
  auto r = batch("merch", fake.base());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(fake.received().size(), 2u);
  // The reply's section goes to the description column. The design link comes from the product and
  // is NULL for 11, which has none, and the width and height of new rows are 0.
  EXPECT_EQ(column("SELECT id || '|' || product_id || '|' || quote(title) || '|' || "
                   "quote(bullet1) || '|' || quote(bullet2) || '|' || quote(brand) || '|' || "
                   "quote(description) || '|' || quote(design_link) || '|' || "
                   "quote(design_width) || '|' || quote(design_height) || '|' || quote(color) "
                   "FROM merch_product_metadata ORDER BY id"),
            (std::vector<std::string>{"1|10|'Edited'|'by hand'|NULL|NULL|NULL|NULL|NULL|NULL|''",
                                      "2|12|'T'|'B1'|'B2'|'Br'|'S'|'/designs/fox.png'|0|0|''",
                                      "3|11|'T'|'B1'|'B2'|'Br'|'S'|NULL|0|0|''"}));

  EXPECT_EQ(answer_of(r), (json{{"needed", 2}, {"answered", 2}, {"written", 2}}));

  // Every product has its row now: nothing is needed, and the AI service is not asked.
  fake.forget();
  auto again = batch("merch", fake.base());
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(answer_of(again), (json{{"needed", 0}, {"answered", 0}, {"written", 0}}));
  EXPECT_TRUE(fake.received().empty());
}

// These two platforms do not look for existing texts: product 12 is updated over its old row and
// the others are inserted. The trigger makes one insert fail, to show that the batch goes on with
// the next product and still exits with 0.
TEST_F(Generation, TiktokShopAndRedbubbleBatchesRewriteEveryRowAndPassOverFailedWrites) {
  exec(R"sql(
    INSERT INTO tiktok_shop_product_metadata (id, product_id, title, brand, category,
      product_description_generator) VALUES (1, 12, 'old', 'old', 'old', 'old');
    INSERT INTO redbubble_product_metadata (id, product_id, title, tags, color)
      VALUES (1, 12, 'old', 'old', '#000000');
    CREATE TRIGGER refuse_11 BEFORE INSERT ON redbubble_product_metadata
      WHEN NEW.product_id = 11 BEGIN SELECT RAISE(ABORT, 'database is busy'); END;
  )sql");
  FakeService fake;
  // One reply holds the fields of both platforms, and each takes the ones it knows.
  fake.answer(200, chat_reply(R"({"title":"T","category":"C","brand":"B",)"
                              R"("product_description_generator":"P","description":"D",)"
                              R"("tags":[]})"));
  // The refused insert is counted as answered but not written.
  for (const auto& [platform, written] : {std::pair{"tiktokshop", 3}, std::pair{"redbubble", 2}}) {
    auto r = batch(platform, fake.base());
    ASSERT_EQ(r.exit_code, 0) << platform << r.err;
    EXPECT_EQ(answer_of(r), (json{{"needed", 3}, {"answered", 3}, {"written", written}}))
        << platform;
  }
  EXPECT_EQ(fake.received().size(), 6u);
  EXPECT_EQ(column("SELECT id || '|' || product_id || '|' || title || '|' || brand || '|' || "
                   "category || '|' || product_description_generator "
                   "FROM tiktok_shop_product_metadata ORDER BY id"),
            (std::vector<std::string>{"1|12|T|B|C|P", "2|11|T|B|C|P", "3|10|T|B|C|P"}));
  // An empty tag list is stored as '' and not NULL. Product 12 has no design colour, so the old
  // '#000000' is overwritten with NULL. Product 11 was refused before 10 was inserted, so 10 takes
  // id 2.
  EXPECT_EQ(column("SELECT id || '|' || product_id || '|' || quote(title) || '|' || "
                   "quote(tags) || '|' || quote(description) || '|' || quote(color) "
                   "FROM redbubble_product_metadata ORDER BY id"),
            (std::vector<std::string>{"1|12|'T'|''|'D'|NULL", "2|10|'T'|''|'D'|'#112233'"}));
}

// Three kinds of failure must end alike: no connection, an error status, and a valid reply whose
// object is empty. This matters most for the platforms that rewrite existing rows, where an empty
// answer could wipe the texts already there.
TEST_F(Generation, AFailedExchangeWritesNothingAndNamesTheProduct) {
  exec(R"sql(
    INSERT INTO merch_product_metadata (product_id, title) VALUES (12, 'm');
    INSERT INTO tiktok_shop_product_metadata (product_id, title, brand, category,
      product_description_generator) VALUES (12, 't', 'b', 'c', 'p');
    INSERT INTO teepublic_product_metadata (product_id, title, supporting_tags)
      VALUES (12, '', 'a, b');
    INSERT INTO redbubble_product_metadata (product_id, title, tags) VALUES (12, 'r', 'x');
  )sql");
  // Taken once for all twelve runs: each must leave the tables as they were, so the next one
  // starts from the same rows.
  const auto before = all_metadata_rows();
  FakeService refusing;
  refusing.answer(401, R"({"error":{"message":"Incorrect API key provided"}})");
  FakeService empty;
  empty.answer(200, chat_reply("{}"));
  for (const auto& base : {std::string(kClosedPort), refusing.base(), empty.base()}) {
    for (const char* platform : {"merch", "tiktokshop", "teepublic", "redbubble"}) {
      SCOPED_TRACE(std::string(platform) + " at " + base);
      auto r = batch(platform, base);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      // Product 12 has its Merch row; every other product needed texts and got none.
      const int needed = std::string(platform) == "merch" ? 2 : 3;
      EXPECT_EQ(answer_of(r), (json{{"needed", needed}, {"answered", 0}, {"written", 0}}));
      // Products 10 and 11 have no rows on any of the four platforms, so they are needed in each
      // run; 12 is left out because Merch passes it over.
      for (int id : {10, 11})
        EXPECT_NE(
            r.out.find("No listing texts were generated for product " + std::to_string(id) + "\n"),
            std::string::npos)
            << r.out;
      EXPECT_EQ(all_metadata_rows(), before);
    }
  }
}

// The single commands answer placeholder texts when the prompt is missing. A batch must count such
// a product as needed but not answered, or "Title" and the like would end up in the tables.
TEST_F(Generation, PlaceholdersAreNeverStored) {
  FakeService fake;
  for (const char* platform : {"merch", "tiktokshop", "teepublic", "redbubble"}) {
    auto r = batch(platform, fake.base(), 12345);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(answer_of(r), (json{{"needed", 3}, {"answered", 0}, {"written", 0}}));
    size_t printed = 0;
    // Counts the matches by searching again one character past the last one; the three products
    // must each print the line.
    for (auto at = r.out.find("Cannot find AI prompt\n"); at != std::string::npos;
         at = r.out.find("Cannot find AI prompt\n", at + 1))
      ++printed;
    EXPECT_EQ(printed, 3u) << platform << r.out;
  }
  EXPECT_TRUE(fake.received().empty());
  EXPECT_TRUE(all_metadata_rows().empty());
}

// Platform names are matched exactly, so "Merch" is as unknown as "amz" or an empty name, and none
// of them is an error. The last case has a known platform but an import process without products.
TEST_F(Generation, OtherPlatformsAndEmptyProcessesOnlyPrintTheirThreeLines) {
  struct Case {
    std::string platform;
    int import_process_id;
  };
  for (const auto& k : std::vector<Case>{{"Merch", 1}, {"amz", 1}, {"", 1}, {"teepublic", 2}}) {
    SCOPED_TRACE("'" + k.platform + "'");
    // Google Test allows one capture of standard output at a time, so each one has to be ended by
    // GetCapturedStdout before the loop starts the next.
    testing::internal::CaptureStdout();
    auto answer = call("gen_metadata_for_product_import_process",
                       json{{"import_process_id", k.import_process_id},
                            {"platform", k.platform},
                            {"ai_prompt_id", 3},
                            {"additional_info", "info"}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.platform + "\ninfo\n3\n");
    EXPECT_TRUE(answer.resolved) << answer.error();
    EXPECT_EQ(answer.value, (json{{"needed", 0}, {"answered", 0}, {"written", 0}}));
  }
  EXPECT_TRUE(all_metadata_rows().empty());

  // Without this table the product lookup fails, and the command is rejected instead of answering
  // zero counts. The size check makes sure that a reason follows the prefix.
  exec("DROP TABLE images");
  auto failed = call("gen_metadata_for_product_import_process",
                     R"({"import_process_id": 1, "platform": "merch", "ai_prompt_id": 1,
                         "additional_info": ""})");
  EXPECT_FALSE(failed.resolved);
  EXPECT_TRUE(failed.error().starts_with("Error retrieving product: ")) << failed.error();
  EXPECT_GT(failed.error().size(), std::string("Error retrieving product: ").size());
}
