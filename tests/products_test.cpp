#include <gtest/gtest.h>

#include <chrono>

#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

class Products : public testing_support::MigratedDb {
 protected:
  void exec(const std::string& sql) {
    auto c = connect();
    auto st = c.exec(sql);
    ASSERT_TRUE(st) << st.error();
  }
  // Products 1..count, an hour apart from 2024-01-01, each about 600 bytes of answer.
  void add_products(int count) {
    exec("WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < " +
         std::to_string(count) +
         ") INSERT INTO products (id, title, description, created_at) SELECT i, 'design ' || i, "
         "printf('%.300c', 'x'), datetime('2024-01-01', '+' || i || ' hours') FROM seq");
  }
  static std::vector<int> ids(const json& products) {
    std::vector<int> out;
    for (const auto& p : products) out.push_back(p["id"].get<int>());
    return out;
  }
};

TEST_F(Products, SearchComparesDatesAsTextAndMatchesTitles) {
  exec(R"sql(
    INSERT INTO products (id, title, created_at) VALUES
      (1, 'Vintage Cat Tee', '2024-05-01 23:59:59'),
      (2, 'Retro Dog Shirt', '2024-05-02 00:00:01'),
      (3, 'Cat and Dog', '2024-05-10 23:00:00'),
      (4, 'Cat Lover', '2024-05-11 00:00:00'),
      (5, 'No time', NULL);
    INSERT INTO tags (id, name) VALUES (3, 'x'), (7, 'y');
    INSERT INTO product_tags (product_id, tag_id) VALUES (3, 3), (3, 7), (2, 7);
  )sql");
  struct Case {
    const char* args;
    std::vector<int> expected;
  } cases[] = {
      {R"({"search_term": "", "from_created_at": "2024-05-01T00:00:00.000Z",
           "to_created_at": "2024-05-10T00:00:00.000Z", "tag_ids": []})",
       {3, 2}},
      {R"({"search_term": "", "from_created_at": "", "tag_ids": []})", {4, 3, 2, 1}},
      {R"({"search_term": "", "from_created_at": "", "to_created_at": "", "tag_ids": []})", {}},
      {R"({"search_term": "", "from_created_at": "2024-05-01 23:59:59", "to_created_at": null,
           "tag_ids": []})",
       {4, 3, 2, 1}},
      {R"({"search_term": "cat", "from_created_at": "", "tag_ids": []})", {4, 3, 1}},
      {R"({"search_term": "dog cat", "from_created_at": "", "tag_ids": []})", {3}},
      {R"({"search_term": "t-shirt", "from_created_at": "", "tag_ids": []})", {}},
      {R"({"search_term": "it's", "from_created_at": "", "tag_ids": []})", {}},
      {R"({"search_term": "\"retro dog\"", "from_created_at": "", "tag_ids": []})", {2}},
      {R"({"search_term": "", "from_created_at": "", "tag_ids": [3, 7]})", {3, 3, 2}},
      {R"({"search_term": "", "from_created_at": "", "tag_ids": [3]})", {3}},
  };
  for (const auto& c : cases) {
    auto answer = call("query_products", std::string(c.args));
    ASSERT_TRUE(answer.resolved) << c.args << ": " << answer.error();
    EXPECT_EQ(ids(answer.value), c.expected) << c.args;
  }
}

TEST_F(Products, ReadsAnswerTheSameProductEverywhere) {
  exec(R"sql(
    INSERT INTO products (id, title, created_at, price) VALUES (1, 'A', '2024-01-01 00:00:00', 0),
      (2, 'B', '2024-01-02 00:00:00', 0), (3, 'C', '2024-01-03 00:00:00', 0);
    INSERT INTO import_processes (id, note) VALUES (1, 'n'), (2, 'empty');
    INSERT INTO product_import_processes (import_process_id, product_id) VALUES (1, 1), (1, 3),
      (1, 3);
    INSERT INTO images (product_id, url, is_featured) VALUES (3, '/c1.png', 1), (1, '/a.png', 0),
      (3, '/c2.png', 0);
  )sql");
  auto one = call("get_product", json{{"product_id", 3}});
  ASSERT_TRUE(one.resolved);
  EXPECT_TRUE(one.value["design_id"].is_null());
  EXPECT_EQ(one.value["price"], 0);
  EXPECT_TRUE(call("get_product", json{{"product_id", 99}}).value.is_null());

  auto listed = call("get_products_by_import_process", json{{"import_process_id", 1}});
  ASSERT_TRUE(listed.resolved) << listed.error();
  ASSERT_EQ(listed.value.size(), 3u);
  EXPECT_EQ(ids(listed.value), (std::vector<int>{3, 3, 1}));
  // Images go to the first listing of a product only, in storage order.
  EXPECT_EQ(listed.value[0]["images"].size(), 2u);
  EXPECT_EQ(listed.value[0]["images"][0]["url"], "/c1.png");
  EXPECT_EQ(listed.value[1]["images"], json::array());
  std::vector<std::string> keys;
  for (auto& [k, v] : listed.value[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                            "product_sku",
                                            "original_product_id",
                                            "link",
                                            "title",
                                            "description",
                                            "created_at",
                                            "user_id",
                                            "updated_at",
                                            "deleted_at",
                                            "design_id",
                                            "price",
                                            "sale_price",
                                            "regular_price",
                                            "feature_image_id",
                                            "design_color",
                                            "product_type",
                                            "teepublic_uploaded",
                                            "tiktokshop_uploaded",
                                            "merch_uploaded",
                                            "redbubble_uploaded",
                                            "removed_watermark",
                                            "images"}));
  json without_images = listed.value[0];
  without_images.erase("images");
  EXPECT_EQ(without_images.dump().size(), one.value.dump().size());
  EXPECT_EQ(call("get_products_by_import_process", json{{"import_process_id", 2}}).value,
            json::array());

  EXPECT_EQ(call("get_product_images", json{{"product_id", 1}}).value.dump(),
            R"([{"id":2,"product_id":1,"url":"/a.png","is_featured":false}])");
}

TEST_F(Products, CountsAnswerAllFiveKeys) {
  exec(R"sql(
    INSERT INTO products (title, merch_uploaded, teepublic_uploaded, tiktokshop_uploaded)
      VALUES ('a', 1, 1, 0), ('b', 1, 0, 0), ('c', 0, 0, 1);
  )sql");
  EXPECT_EQ(call("get_all_products_count", json::object()).value.dump(),
            R"({"total":3,"total_merch_uploaded":2,"total_teepublic_uploaded":1,)"
            R"("total_tiktok_uploaded":1,"total_redbubble_uploaded":0})");
  exec(
      "DROP TRIGGER products_ai; DROP TRIGGER products_au; DROP TRIGGER products_ad; "
      "ALTER TABLE products RENAME TO gone;");
  EXPECT_EQ(call("get_all_products_count", json::object()).value.dump(),
            R"({"total":0,"total_merch_uploaded":0,"total_teepublic_uploaded":0,)"
            R"("total_tiktok_uploaded":0,"total_redbubble_uploaded":0})");
}

TEST_F(Products, ACountThatCannotBeTakenIs0AndTheOthersStand) {
  exec(R"sql(
    INSERT INTO products (title, merch_uploaded, teepublic_uploaded, tiktokshop_uploaded,
                          redbubble_uploaded)
      VALUES ('a', 1, 1, 0, 1), ('b', 1, 0, 1, 1), ('c', 0, 0, 1, 1);
  )sql");
  struct Case {
    const char* column;  // lost from the catalogue
    const char* counts;
  } cases[] = {
      {"teepublic_uploaded", R"({"total":3,"total_merch_uploaded":2,"total_teepublic_uploaded":0,)"
                             R"("total_tiktok_uploaded":2,"total_redbubble_uploaded":3})"},
      {"merch_uploaded", R"({"total":3,"total_merch_uploaded":0,"total_teepublic_uploaded":1,)"
                         R"("total_tiktok_uploaded":2,"total_redbubble_uploaded":3})"},
      {"tiktokshop_uploaded", R"({"total":3,"total_merch_uploaded":2,"total_teepublic_uploaded":1,)"
                              R"("total_tiktok_uploaded":0,"total_redbubble_uploaded":3})"},
      {"redbubble_uploaded", R"({"total":3,"total_merch_uploaded":2,"total_teepublic_uploaded":1,)"
                             R"("total_tiktok_uploaded":2,"total_redbubble_uploaded":0})"},
  };
  for (const auto& c : cases) {
    exec(std::string("ALTER TABLE products RENAME COLUMN ") + c.column + " TO lost");
    EXPECT_EQ(call("get_all_products_count", json::object()).value.dump(), c.counts) << c.column;
    exec(std::string("ALTER TABLE products RENAME COLUMN lost TO ") + c.column);
  }
}

TEST_F(Products, UpdatesWriteTitlesColoursAndFlags) {
  exec(R"sql(
    INSERT INTO products (id, title, description, updated_at) VALUES
      (1, 'Old', 'desc', '2020-01-01 00:00:00'), (2, 'Keep', 'desc', '2020-01-01 00:00:00');
    INSERT INTO merch_product_metadata (product_id, color) VALUES (1, '#000000');
  )sql");
  EXPECT_TRUE(
      call("update_products", json{{"product_ids", {2}}, {"new_title", nullptr}}).value.is_null());
  EXPECT_EQ(scalar("SELECT title || '|' || description || '|' || (updated_at > '2021') FROM "
                   "products WHERE id = 2"),
            "Keep||1");
  call("update_product_title", json{{"product_id", 1}, {"new_title", "New Fox"}});
  EXPECT_EQ(scalar("SELECT title || '|' || description FROM products WHERE id = 1"), "New Fox|");
  EXPECT_EQ(scalar("SELECT rowid FROM products_fts WHERE products_fts MATCH 'fox'"), "1");
  EXPECT_TRUE(
      call("update_product_title", json{{"product_id", 99}, {"new_title", "x"}}).value.is_null());

  exec("UPDATE products SET updated_at = '2020-01-01 00:00:00'");
  call("update_products_design_color", json{{"product_ids", {1, 2}}, {"design_color", "#abc123"}});
  EXPECT_EQ(column("SELECT design_color || (updated_at > '2021') FROM products ORDER BY id"),
            (std::vector<std::string>{"#abc1231", "#abc1231"}));
  EXPECT_EQ(scalar("SELECT color FROM merch_product_metadata"), "#abc123");
}

TEST_F(Products, TagsAndCategoriesLinkByExactName) {
  exec("INSERT INTO products (id, title) VALUES (1, 'p')");
  EXPECT_TRUE(call("create_product_tags", json{{"product_id", 1}, {"tags", {"a", "a", "A"}}})
                  .value.is_null());
  EXPECT_EQ(scalar("SELECT count(*) FROM tags"), "2");
  EXPECT_EQ(scalar("SELECT count(*) FROM product_tags WHERE product_id = 1"), "3");
  auto pairs = call("get_product_tags", json{{"product_id", 1}}).value;
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[2][1], "A");

  call("create_product_categories", json{{"product_id", 999}, {"categories", {"Cats"}}});
  EXPECT_EQ(scalar("SELECT name FROM categories"), "Cats");
  EXPECT_EQ(scalar("SELECT count(*) FROM product_categories"), "0");

  call("delete_product_tag", json{{"product_tag_id", pairs[0][0]}});
  EXPECT_EQ(scalar("SELECT count(*) FROM product_tags"), "2");
  EXPECT_EQ(scalar("SELECT count(*) FROM tags"), "2");

  // A failing lookup rolls the whole call back: nothing of it stays.
  exec("ALTER TABLE tags RENAME COLUMN name TO label");
  call("create_product_tags", json{{"product_id", 1}, {"tags", {"b"}}});
  EXPECT_EQ(scalar("SELECT count(*) FROM product_tags"), "2");
}

TEST_F(Products, DeleteRefusesProductsThatAreStillReferenced) {
  exec(R"sql(
    INSERT INTO products (id, title) VALUES (1, 'linked'), (2, 'free');
    INSERT INTO images (product_id, url) VALUES (1, '/x.png');
  )sql");
  EXPECT_TRUE(call("delete_products", json{{"product_ids", {1}}}).value.is_null());
  EXPECT_EQ(scalar("SELECT count(*) FROM products"), "2");
  call("delete_products", json{{"product_ids", {2}}});
  EXPECT_EQ(column("SELECT id FROM products"), (std::vector<std::string>{"1"}));
}

// Lists are written from the records without a JSON tree; the text must stay what dumping the
// tree gave, escapes and replaced bytes included.
TEST_F(Products, ListAnswersKeepTheirExactText) {
  exec(R"sql(
    INSERT INTO products (id, link, title, description, created_at, merch_uploaded, price)
      VALUES (1, 'say "hi" \ back', CAST(X'636166C3A920FF20656E64' AS TEXT),
              CAST(X'610A09017F' AS TEXT), '2024-05-02 00:00:01.5', 1, 12);
    INSERT INTO import_processes (id, note) VALUES (1, 'n');
    INSERT INTO product_import_processes (import_process_id, product_id) VALUES (1, 1);
    INSERT INTO images (product_id, url, is_featured) VALUES (1, '/a.png', 1), (1, '/b.png', NULL);
  )sql");
  const std::string head =
      R"({"id":1,"product_sku":null,"original_product_id":null,"link":"say \"hi\" \\ back",)"
      "\"title\":\"caf\xC3\xA9 \xEF\xBF\xBD end\",\"description\":\"a\\n\\t\\u0001\x7F\","
      R"("created_at":"2024-05-02T00:00:01.500","user_id":null,"updated_at":null,)"
      R"("deleted_at":null,"design_id":null,"price":12,"sale_price":0,"regular_price":0,)"
      R"("feature_image_id":null,"design_color":"","product_type":"design",)";
  EXPECT_EQ(testing_support::call_text("query_products",
                                       json::parse(R"({"search_term": "", "from_created_at": "",
                                                          "tag_ids": []})")),
            std::make_pair(true, "[" + head +
                                     R"("teepublic_uploaded":false,"merch_uploaded":true,)"
                                     R"("redbubble_uploaded":false,"tiktokshop_uploaded":false,)"
                                     R"("removed_watermark":false}])"));
  EXPECT_EQ(
      testing_support::call_text("get_products_by_import_process", json{{"import_process_id", 1}}),
      std::make_pair(true, "[" + head +
                               R"("teepublic_uploaded":false,"tiktokshop_uploaded":false,)"
                               R"("merch_uploaded":true,"redbubble_uploaded":false,)"
                               R"("removed_watermark":false,"images":[)"
                               R"({"id":1,"product_id":1,"url":"/a.png","is_featured":true},)"
                               R"({"id":2,"product_id":1,"url":"/b.png","is_featured":null}]}])"));
  EXPECT_EQ(
      testing_support::call_text("get_products_by_import_process", json{{"import_process_id", 2}}),
      std::make_pair(true, std::string("[]")));
}

// Lists of a few megabytes, so that they go out in several blocks.
TEST_F(Products, LongListsGoOutInBlocksWithTheTextOfAWholeAnswer) {
  add_products(6000);
  exec(R"sql(
    INSERT INTO import_processes (id, note) VALUES (1, 'n');
    INSERT INTO product_import_processes (import_process_id, product_id)
      SELECT 1, id FROM products WHERE id % 3 <> 0;
    INSERT INTO product_import_processes (import_process_id, product_id) VALUES (1, 5);
    INSERT INTO images (product_id, url, is_featured)
      SELECT id, '/d/' || id || '.png', id % 2 FROM products WHERE id % 4 <> 0;
  )sql");
  struct Case {
    const char* command;
    json args;
  } cases[] = {
      {"query_products",
       {{"search_term", ""}, {"from_created_at", ""}, {"tag_ids", json::array()}}},
      {"get_products_by_import_process", {{"import_process_id", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto whole = testing_support::call_text(c.command, c.args);
    ASSERT_TRUE(whole.first);
    ASSERT_GT(whole.second.size(), 3 * dispatch::kBlockBytes);
    auto streamed = testing_support::call_streamed(c.command, c.args);
    EXPECT_TRUE(streamed.resolved && streamed.streamed) << streamed.text;
    EXPECT_GE(streamed.blocks.size(), 3u);
    for (const auto& block : streamed.blocks) EXPECT_LT(block.size(), 2 * dispatch::kBlockBytes);
    EXPECT_TRUE(streamed.joined() == whole.second);
  }
}

// A bad row near the end fails the list after blocks have gone: a transport with a sink is told
// to cut its answer short, while a whole answer still answers as the command's failure says.
TEST_F(Products, ABadRowAfterTheFirstBlockCutsAStreamedListShort) {
  add_products(3000);
  exec(R"sql(
    INSERT INTO products (id, title, created_at) VALUES (0, 'bad', '0000-bad');
    INSERT INTO import_processes (id, note) VALUES (1, 'n');
    INSERT INTO product_import_processes (import_process_id, product_id)
      SELECT 1, id FROM products;
  )sql");
  json search = {{"search_term", ""}, {"from_created_at", ""}, {"tag_ids", json::array()}};
  json folder = {{"import_process_id", 1}};
  EXPECT_EQ(testing_support::call_text("query_products", search),
            std::make_pair(true, std::string("[]")));
  EXPECT_EQ(testing_support::call_text("get_products_by_import_process", folder),
            std::make_pair(true, std::string("[]")));
  for (const auto& [command, args] :
       {std::pair{"query_products", search}, {"get_products_by_import_process", folder}}) {
    SCOPED_TRACE(command);
    auto streamed = testing_support::call_streamed(command, args);
    EXPECT_FALSE(streamed.resolved);
    EXPECT_FALSE(streamed.blocks.empty());
    EXPECT_EQ(streamed.text, "Invalid date and time: 0000-bad");
  }
}

// Each product has its own date and five tag links over a hundred tags. Left to the planner,
// the tag search walked the full-text table and scanned every link once per product.
TEST_F(Products, TagSearchOnALargeCatalogueAnswersAtOnce) {
  exec(R"sql(
    WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 8000)
    INSERT INTO products (id, title, created_at)
      SELECT i, 'design ' || i, datetime('2024-01-01', '+' || (i * 3600) || ' seconds') FROM seq;
    WITH RECURSIVE seq(t) AS (SELECT 1 UNION ALL SELECT t + 1 FROM seq WHERE t < 100)
    INSERT INTO tags (id, name) SELECT t, 'tag ' || t FROM seq;
    INSERT INTO product_tags (tag_id, product_id)
      SELECT (id * 7 + k * 31) % 100 + 1, id FROM products,
        (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4);
  )sql");
  auto expected = column(
      "SELECT p.id FROM product_tags t JOIN products p ON p.id = t.product_id WHERE "
      "p.created_at >= '2024-03-01' AND t.tag_id IN (3, 7) ORDER BY p.created_at DESC");
  ASSERT_GT(expected.size(), 600u);
  auto started = std::chrono::steady_clock::now();
  auto answer = call("query_products", R"({"search_term": "design", "from_created_at":
                                           "2024-03-01", "tag_ids": [3, 7]})");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_TRUE(answer.resolved) << answer.error();
  std::vector<std::string> found;
  for (const auto& p : answer.value) found.push_back(std::to_string(p["id"].get<int>()));
  EXPECT_EQ(found, expected);
}
