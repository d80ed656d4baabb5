// Commands that write while other connections read or write the same catalogue, and reads of a
// catalogue whose tables are damaged.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/statement.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

namespace {

// A write command and where its answered row must be found once it answered one.
struct WriteCase {
  const char* command;
  json args;
  const char* table;
};

std::vector<WriteCase> write_cases() {
  json mockup = {{"name_value", "Held"},
                 {"background_color_value", "#1D2951"},
                 {"group_str_value", "G"},
                 {"crop_list", json::array()},
                 {"file_list", json::array()}};
  return {
      {"create_ai_prompt",
       {{"llm", "openai"}, {"model", "m"}, {"platform", "MERCH"}, {"name", "Held"}},
       "ai_prompts"},
      {"update_ai_prompt",
       {{"prompt_id", 1},
        {"llm", "openai"},
        {"model", "m"},
        {"platform", "MERCH"},
        {"name", "Held update"}},
       "ai_prompts"},
      {"create_merch_metadata",
       {{"product_id", 7}, {"title_value", "Held"}},
       "merch_product_metadata"},
      {"create_amz_metadata", {{"product_id", 7}, {"title", "Held"}}, "amz_product_metadata"},
      {"create_tiktokshop_metadata",
       {{"product_id", 7},
        {"title", "Held"},
        {"brand", "b"},
        {"category", "c"},
        {"product_description_generator", "g"}},
       "tiktok_shop_product_metadata"},
      {"create_teepublic_metadata",
       {{"product_id", 7}, {"title", "Held"}},
       "teepublic_product_metadata"},
      {"create_redbubble_metadata",
       {{"product_id", 7}, {"title", "Held"}},
       "redbubble_product_metadata"},
      {"create_mockup_setting", mockup, "mockups"},
  };
}

}  // namespace

class SharedCatalogue : public testing_support::MigratedDb {
 protected:
  void SetUp() override {
    MigratedDb::SetUp();
    auto c = connect();
    ASSERT_TRUE(
        c.run("INSERT INTO products (id, title, created_at) VALUES (7, 'p', "
              "'2024-01-01 00:00:00')"));
  }

  // Runs every write case at once, each on a thread of its own, while `other` holds what it
  // holds; `other` lets go only after every case has answered.
  std::vector<testing_support::Answered> write_while_held(kestrune::db::Connection& other) {
    auto cases = write_cases();
    std::vector<testing_support::Answered> answers(cases.size());
    {
      std::vector<std::jthread> writers;
      for (size_t i = 0; i < cases.size(); ++i)
        writers.emplace_back([&, i] {
          answers[i] = call(cases[i].command, cases[i].args, std::chrono::seconds(120));
        });
    }
    EXPECT_TRUE(other.exec("COMMIT"));
    return answers;
  }

  // An answered row is in its table as answered: its id is there, with the name or title the
  // case wrote.
  void expect_answered_rows_stored(const std::vector<testing_support::Answered>& answers) {
    auto cases = write_cases();
    for (size_t i = 0; i < cases.size(); ++i) {
      const auto& answer = answers[i];
      if (!answer.resolved || !answer.value.is_object()) continue;
      const std::string marker = answer.value.contains("name") ? "name" : "title";
      EXPECT_EQ(scalar("SELECT " + marker + " FROM " + cases[i].table +
                       " WHERE id = " + answer.value["id"].dump()),
                answer.value[marker].is_string() ? answer.value[marker].get<std::string>() : "NULL")
          << cases[i].command << " answered a row that is not stored: " << answer.value.dump();
    }
  }

  std::string stored_rows() {
    std::string out;
    for (const auto& c : write_cases())
      out += scalar(std::string("SELECT COUNT(*) FROM ") + c.table) + " ";
    return out + scalar("SELECT name FROM ai_prompts WHERE id = 1");
  }
};

// A catalogue still in rollback mode (a launch that found it busy leaves it so) cannot commit
// while another connection reads: every write answers its failure, none a row it did not store.
TEST_F(SharedCatalogue, WritesThatCannotCommitBehindAReaderAnswerFailure) {
  {
    auto c = connect();
    ASSERT_TRUE(c.exec("PRAGMA journal_mode = DELETE"));
    ASSERT_EQ(scalar("PRAGMA journal_mode"), "delete");
  }
  const std::string before = stored_rows();
  auto reader = connect();
  ASSERT_TRUE(reader.exec("BEGIN"));
  ASSERT_TRUE(db::read_int64(reader, "SELECT COUNT(*) FROM products", {}));
  auto answers = write_while_held(reader);
  expect_answered_rows_stored(answers);
  auto cases = write_cases();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(!answers[i].resolved || answers[i].value.is_null())
        << cases[i].command << " answered " << answers[i].value.dump();
  }
  EXPECT_EQ(stored_rows(), before);
}

// In the catalogue's own mode a reader holds up no writer: every write is stored while the
// read is still open.
TEST_F(SharedCatalogue, WritesGoThroughWhileAReadIsOpen) {
  EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
  auto reader = connect();
  ASSERT_TRUE(reader.exec("BEGIN"));
  ASSERT_TRUE(db::read_int64(reader, "SELECT COUNT(*) FROM products", {}));
  auto answers = write_while_held(reader);
  auto cases = write_cases();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(answers[i].resolved && answers[i].value.is_object())
        << cases[i].command << ": " << answers[i].error();
  }
  expect_answered_rows_stored(answers);
}

// A second writer that keeps the write lock past the busy time-out: each write answers its
// failure and leaves nothing behind.
TEST_F(SharedCatalogue, WritesBehindAHeldWriteLockAnswerFailure) {
  const std::string before = stored_rows();
  auto writer = connect();
  ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE"));
  auto answers = write_while_held(writer);
  expect_answered_rows_stored(answers);
  EXPECT_EQ(stored_rows(), before);
}

// The folder's products when the links from folders to products cannot be read: the empty
// list, as for a failed product read, rather than the image read's error.
TEST_F(SharedCatalogue, UnreadableFolderLinksAnswerNoProducts) {
  auto c = connect();
  ASSERT_TRUE(c.run("DROP TABLE product_import_processes"));
  auto products = call("get_products_by_import_process", R"({"import_process_id": 1})");
  ASSERT_TRUE(products.resolved) << products.error();
  EXPECT_EQ(products.value, json::array());
  auto generated = call("gen_metadata_for_product_import_process", json{{"import_process_id", 1},
                                                                        {"platform", "merch"},
                                                                        {"ai_prompt_id", 1},
                                                                        {"additional_info", ""}});
  ASSERT_TRUE(generated.resolved) << generated.error();
  EXPECT_EQ(generated.value, (json{{"needed", 0}, {"answered", 0}, {"written", 0}}));
}
