#include <gtest/gtest.h>

#include "models/models.hpp"
#include "models/query.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using models::json;
using testing_support::MigratedDb;

class Records : public MigratedDb {};

namespace {

template <class R>
std::string first_as_json(db::Connection& c) {
  auto row = models::Select<R>().first(c);
  EXPECT_TRUE(row) << (row ? "" : row.error());
  if (!row || !*row) return "<none>";
  return models::to_json(**row).dump();
}

}  // namespace

TEST_F(Records, EveryRowRecordReadsByNameInDeclaredOrder) {
  auto c = connect();
  ASSERT_TRUE(c.exec(R"sql(
    INSERT INTO products (id, title, price, created_at, updated_at, design_color)
      VALUES (7, 'Cat', 0, '2024-05-01 10:00:00', '2024-05-01 10:00:00.5', '#FFFFFF');
    INSERT INTO images (product_id, url, is_featured) VALUES (7, '/d.png', 2);
    INSERT INTO import_processes (note, import_path, created_at, updated_at, mockup_id)
      VALUES ('Batch', '/in', '2024-05-01 10:00', '2024-05-01T10:00:00.123456Z', 3);
    INSERT INTO mockups (name, group_name, background_color, crop_coordinates, mockup_files,
      created_at, updated_at) VALUES ('m', 'g', '#000000', '[]', '["a.png"]',
      '2025-01-09 02:39:00', '2460432.25');
    INSERT INTO antidetect_profiles (profile_id, name, status, created_at, antidetect_name,
      antidetect_profile_id) VALUES (4, 'P', NULL, '2024-08-25 10:22:24', 'gpmlogin', 'abc');
    INSERT INTO merch_product_metadata (product_id, title, color) VALUES (7, 'T', '#111111');
    INSERT INTO amz_product_metadata (product_id, sku) VALUES (7, 'S-1');
    INSERT INTO teepublic_product_metadata (product_id, print_on_front) VALUES (7, 1);
    INSERT INTO redbubble_product_metadata (product_id, tags) VALUES (7, 'a,b');
    INSERT INTO tiktok_shop_product_metadata (product_id, title) VALUES (7, 'K');
  )sql"));

  EXPECT_EQ(first_as_json<models::Product>(c),
            R"({"id":7,"product_sku":null,"original_product_id":null,"link":null,"title":"Cat",)"
            R"("description":null,"created_at":"2024-05-01T10:00:00","user_id":null,)"
            R"("updated_at":"2024-05-01T10:00:00.500","deleted_at":null,"design_id":null,)"
            R"("price":0,"sale_price":0,"regular_price":0,"feature_image_id":null,)"
            R"("design_color":"#FFFFFF","product_type":"design","teepublic_uploaded":false,)"
            R"("merch_uploaded":false,"redbubble_uploaded":false,"tiktokshop_uploaded":false,)"
            R"("removed_watermark":false})");
  EXPECT_EQ(first_as_json<models::Image>(c),
            R"({"id":1,"product_id":7,"url":"/d.png","is_featured":true})");
  EXPECT_EQ(
      first_as_json<models::ImportProcess>(c),
      R"({"id":1,"note":"Batch","status":null,"created_at":"2024-05-01T10:00:00",)"
      R"("updated_at":"2024-05-01T10:00:00.123456","import_path":"/in",)"
      R"("teepublic_uploaded_antidetect_profile_id":null,"merch_uploaded_antidetect_profile_id":null,)"
      R"("redbubble_uploaded_antidetect_profile_id":null,)"
      R"("tiktokshop_uploaded_antidetect_profile_id":null,"today_upload_count_teepublic":0,)"
      R"("last_upload_teepublic_date":null,"deleted":false,"uploading_merch":false,)"
      R"("uploading_teepublic":false,"uploading_redbubble":false,"upload_merch_setting_id":null,)"
      R"("mockup_group_name":"","mockup_id":3,"mockup_output_folder":"",)"
      R"("number_of_upload_product":5})");
  EXPECT_EQ(first_as_json<models::Setting>(c),
            R"({"id":1,"open_api_key":null,"anthropic_api_key":null,"perperplexity_api_key":null,)"
            R"("flux_pro_api_key":null,"gpm_url":"http://127.0.0.1:19995",)"
            R"("genlogin_url":"http://127.0.0.1:55550","gologin_url":"","multilogin_url":"",)"
            R"("gemini_api_key":null,"deepseek_api_key":""})");
  auto prompt = json::parse(first_as_json<models::AiPrompt>(c));
  std::vector<std::string> keys;
  for (auto& [k, v] : prompt.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "prompt", "output_json_format", "additional_info",
                                            "created_at", "updated_at", "llm", "model", "platform",
                                            "name"}));
  EXPECT_EQ(prompt["created_at"], "2024-08-06T02:32:48.524421");
  EXPECT_EQ(first_as_json<models::Mockup>(c),
            R"({"id":1,"name":"m","group_name":"g","background_color":"#000000",)"
            R"("crop_coordinates":"[]","mockup_files":"[\"a.png\"]",)"
            R"("created_at":"2025-01-09T02:39:00","updated_at":"2024-05-01T18:00:00"})");
  EXPECT_EQ(first_as_json<models::AntidetectProfile>(c),
            R"({"id":1,"profile_id":4,"name":"P","antidetect_profile_id":"abc","status":null,)"
            R"("created_at":"2024-08-25T10:22:24","antidetect_name":"gpmlogin"})");
  auto merch_setting = json::parse(first_as_json<models::MerchUploadSetting>(c));
  keys.clear();
  for (auto& [k, v] : merch_setting.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "light_design_setting",
                                            "dark_design_setting"}));
  EXPECT_EQ(merch_setting["light_design_setting"].get<std::string>().find("sapphire") !=
                std::string::npos,
            true);
  EXPECT_EQ(first_as_json<models::MerchProductMetadata>(c),
            R"({"id":1,"product_id":7,"title":"T","bullet1":null,"bullet2":null,"brand":null,)"
            R"("color":"#111111","description":null,"design_link":null,"design_width":null,)"
            R"("design_height":null})");
  EXPECT_EQ(first_as_json<models::AmzProductMetadata>(c),
            R"({"id":1,"product_id":7,"title":null,"description":null,"keywords":null,)"
            R"("sku":"S-1","image_url_1":null,"image_url_2":null,"image_url_3":null,)"
            R"("image_url_4":null,"image_url_5":null})");
  EXPECT_EQ(first_as_json<models::TeepublicProductMetadata>(c),
            R"({"id":1,"product_id":7,"title":null,"description":null,"main_tag":null,)"
            R"("supporting_tags":null,"print_on_front":true,"print_on_back":null,"color":null})");
  EXPECT_EQ(first_as_json<models::RedbubbleProductMetadata>(c),
            R"({"id":1,"product_id":7,"title":null,"description":null,"tags":"a,b","color":null})");
  EXPECT_EQ(first_as_json<models::TiktokShopProductMetadata>(c),
            R"({"id":1,"product_id":7,"title":"K","brand":"","category":"",)"
            R"("product_description_generator":""})");

  // The row reader goes by name: a select listing the columns backwards reads the same.
  auto reversed = models::fetch_optional<models::Image>(
      c,
      "SELECT `images`.`is_featured`, `images`.`url`, `images`.`product_id`, `images`.`id` "
      "FROM `images` LIMIT ?",
      {int64_t{1}});
  ASSERT_TRUE(reversed && *reversed);
  EXPECT_EQ(models::to_json(**reversed).dump(),
            R"({"id":1,"product_id":7,"url":"/d.png","is_featured":true})");
}

TEST_F(Records, NullInARequiredColumnFailsTheWholeRead) {
  auto c = connect();
  ASSERT_TRUE(
      c.exec("INSERT INTO mockups (name, group_name, background_color, crop_coordinates,"
             " mockup_files, created_at, updated_at) VALUES ('a','g','#000','[]','[]',"
             "'2025-01-01 00:00:00','2025-01-01 00:00:00'),"
             "('b','g','#000','[]','[]','not a time','2025-01-01 00:00:00')"));
  auto bad_time = models::Select<models::Mockup>().all(c);
  ASSERT_FALSE(bad_time);
  EXPECT_EQ(bad_time.error(), "Invalid date and time: not a time");

  auto null_url = models::fetch_all<models::Image>(
      c, "SELECT 1 AS id, 2 AS product_id, NULL AS url, NULL AS is_featured", {});
  ASSERT_FALSE(null_url);
  EXPECT_EQ(null_url.error(), "Unexpected null for non-null column `url`");
}

TEST_F(Records, InsertsLeaveAbsentOptionalsToTheirDefaults) {
  auto c = connect();
  auto product = models::insert_returning<models::Product>(c, models::NewProduct{.title = "Only"});
  ASSERT_TRUE(product) << product.error();
  EXPECT_EQ(product->price, 0);
  EXPECT_EQ(product->sale_price, 0);
  EXPECT_EQ(product->regular_price, 0);
  EXPECT_EQ(product->design_color, "");
  EXPECT_EQ(product->product_type, "design");
  EXPECT_FALSE(product->created_at);
  EXPECT_FALSE(product->design_id);

  auto [sql, values] = models::insert_statement(models::NewImage{.product_id = 1, .url = "/x"});
  EXPECT_EQ(sql, "INSERT INTO `images` (`product_id`, `url`) VALUES (?, ?)");

  auto process = models::insert_returning<models::ImportProcess>(
      c, models::NewImportProcess{.note = "n", .import_path = "/p"});
  ASSERT_TRUE(process) << process.error();
  EXPECT_EQ(process->number_of_upload_product, 5);
  EXPECT_EQ(process->mockup_id, 0);
  ASSERT_TRUE(process->created_at);
  EXPECT_EQ(process->created_at->nanosecond, 0);
  EXPECT_EQ(process->created_at, process->updated_at);
  EXPECT_LT(std::abs(process->created_at->hour * 60 + process->created_at->minute -
                     (db::DateTime::now_utc().hour * 60 + db::DateTime::now_utc().minute)),
            2);
}

TEST_F(Records, ValuesAreBoundNeverPasted) {
  auto c = connect();
  const std::string nasty = "it's `x`; DROP TABLE products; -- \"q\"";
  auto created = models::insert_returning<models::Product>(c, models::NewProduct{.title = nasty});
  ASSERT_TRUE(created) << created.error();
  auto found = models::Select<models::Product>().where(db::eq("products", "title", nasty)).first(c);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->title, nasty);
  EXPECT_EQ(scalar("SELECT count(*) FROM products"), "1");
}

TEST_F(Records, StatementEdgeCases) {
  auto c = connect();
  ASSERT_TRUE(c.exec("INSERT INTO tags (name) VALUES ('a'), ('b')"));
  auto none = models::fetch_all<models::Image>(
      c,
      "SELECT " + models::select_list<models::Image>() + " FROM `images`" +
          db::where_clause(db::in("images", "id", std::vector<int32_t>{})),
      db::in("images", "id", std::vector<int32_t>{}).values);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto nothing_counted = db::count_where(c, "tags", db::in("tags", "id", std::vector<int32_t>{}));
  ASSERT_TRUE(nothing_counted);
  EXPECT_EQ(*nothing_counted, 0);
  EXPECT_TRUE(db::delete_where(c, "tags", db::in("tags", "id", std::vector<int32_t>{})));
  EXPECT_EQ(scalar("SELECT count(*) FROM tags"), "2");
  auto two = db::count_where(c, "tags", db::in("tags", "id", std::vector<int32_t>{1, 2, 3}));
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, 2);

  auto missing = models::update_returning<models::Product>(
      c, db::Update("products").set("title", "x").where(db::eq("products", "id", int64_t{42})));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Record not found");
  // A plain update matching nothing is not an error.
  EXPECT_TRUE(db::Update("products").set("title", "x").where(db::eq("products", "id", 42)).run(c));

  // Nothing to set: refused before anything reaches the database (the table does not exist).
  auto empty = db::Update("no_such_table").where(db::eq("no_such_table", "id", 1)).run(c);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "There are no changes to save. This query cannot be built");
  auto empty_returning = models::update_returning<models::Product>(c, db::Update("nope"));
  ASSERT_FALSE(empty_returning);
  EXPECT_EQ(empty_returning.error(), "There are no changes to save. This query cannot be built");
}
