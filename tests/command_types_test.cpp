// The TypeScript description each row gives of its keys and answer, which the page's command
// map is generated from: it must say what decoding accepts and what the answer writes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dispatch/table.hpp"

using namespace kestrune;

namespace {

const dispatch::CommandRow& row_named(const std::string& name) {
  for (const auto& row : dispatch::command_table()) {
    if (row.name == name) return row;
  }
  throw std::runtime_error("no command " + name);
}

// `key: type` or `key?: type`, as the map writes it.
std::vector<std::string> keys_of(const dispatch::CommandRow& row,
                                 const dispatch::ts::CommandTypes& types) {
  std::vector<std::string> out;
  for (size_t i = 0; i < types.args.size(); ++i) {
    out.push_back(row.keys[i] + (types.args[i].optional ? "?: " : ": ") + types.args[i].type);
  }
  return out;
}

}  // namespace

TEST(CommandTypes, EveryRowDescribesOneTypePerKey) {
  for (const auto& row : dispatch::command_table()) {
    ASSERT_NE(row.types, nullptr) << row.name;
    dispatch::ts::Records records;
    auto types = row.types(records);
    EXPECT_EQ(types.args.size(), row.keys.size()) << row.name;
    EXPECT_FALSE(types.answer.empty()) << row.name;
  }
}

TEST(CommandTypes, AnswersFollowTheResultAndTheFailurePolicy) {
  struct Case {
    const char* command;
    std::vector<std::string> keys;
    const char* answer;
  };
  const std::vector<Case> cases = {
      // Result<optional<record>>: the record or null.
      {"get_product", {"product_id: number"}, "Product | null"},
      {"get_all_products_count", {}, "ProductsCount"},
      // An optional key may be left out, and is null then.
      {"update_products", {"product_ids: number[]", "new_title?: string | null"}, "null"},
      // null_on_failure of a value that is always there on success.
      {"query_merch_upload_settings", {}, "MerchUploadSetting[] | null"},
      // null_on_failure of an optional value: no second null.
      {"get_merch_metadata", {"product_id: number"}, "MerchProductMetadata | null"},
      {"query_ai_prompts", {}, "AiPrompt[]"},
      {"delete_import_processes", {"import_process_id: number"}, "null"},
      {"import_products", {"import_path: string", "product_params: FolderFiles[]"}, "number"},
      {"get_product_tags", {"product_id: number"}, "[number, string | null][]"},
      {"query_import_processes", {}, "[ImportProcess, number][]"},
      {"start_antidetect_profile", {"antidetect_profile_id: string"}, "StartProfile | null"},
      {"query_products",
       {"search_term: string", "from_created_at: string", "to_created_at?: string | null",
        "tag_ids: number[]"},
       "Product[]"},
      // Lists written as their rows are read: the type of their items.
      {"get_products_by_import_process", {"import_process_id: number"}, "ProductWithImages[]"},
      {"query_designs", {"design_id: number"}, "null"},
  };
  for (const auto& c : cases) {
    const auto& row = row_named(c.command);
    dispatch::ts::Records records;
    auto types = row.types(records);
    EXPECT_EQ(keys_of(row, types), c.keys) << c.command;
    EXPECT_EQ(types.answer, c.answer) << c.command;
  }
}

TEST(CommandTypes, RecordsAreDeclaredFromTheirFieldTables) {
  dispatch::ts::Records records;
  row_named("create_mockup_setting").types(records);
  row_named("get_setting").types(records);
  row_named("get_products_by_import_process").types(records);
  EXPECT_EQ(records.declarations.at("CropList"),
            "export interface CropList {\n  enable: boolean;\n  x: number;\n  y: number;\n"
            "  width: number;\n  height: number;\n  angle: number;\n}\n");
  // An optional field is always written, as null when absent.
  EXPECT_NE(records.declarations.at("Setting").find("  open_api_key: string | null;\n"),
            std::string::npos);
  EXPECT_EQ(records.declarations.at("Setting").find("[field"), std::string::npos);
  EXPECT_EQ(records.declarations.at("ProductWithImages"),
            "export interface ProductWithImages extends Product {\n  images: Image[];\n}\n");
  EXPECT_TRUE(records.declarations.contains("Product"));
}
