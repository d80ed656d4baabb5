/*
 * Plain records that carry command arguments, each with a static table pairing every wire key with
 * a pointer to the member it fills. The tables are constexpr and need no object, so code can go
 * through a record's keys before one exists. Members are value-initialised: numbers start at 0,
 * strings empty and optionals unset.
 */
#pragma once
// The arguments of the AI prompt and listing-text generation commands. Each field table names
// the wire keys in the order they are decoded.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "models/field.hpp"

namespace kestrune::models {

// The arguments of `get_ai_prompt` and `delete_ai_prompt`.
struct AiPromptIdArgs {
  int32_t prompt_id{};

  static constexpr auto fields() {
    using A = AiPromptIdArgs;
    return std::make_tuple(field("prompt_id", &A::prompt_id));
  }
};

// The arguments of `create_ai_prompt`.
struct CreateAiPromptArgs {
  // An optional can tell an absent text from an empty one; the plain strings on the next line
  // cannot.
  std::optional<std::string> prompt{}, output_json_format{}, additional_info{};
  std::string llm{}, model{}, platform{}, name{};

  static constexpr auto fields() {
    using A = CreateAiPromptArgs;
    // A key and its member are tied only by this pairing. Most members here are strings, so two
    // swapped pointers of the same type would still compile and fill the wrong texts.
    return std::make_tuple(
        field("prompt", &A::prompt), field("output_json_format", &A::output_json_format),
        field("additional_info", &A::additional_info), field("llm", &A::llm),
        field("model", &A::model), field("platform", &A::platform), field("name", &A::name));
  }
};

// The arguments of `update_ai_prompt`.
struct UpdateAiPromptArgs {
  int32_t prompt_id{};
  std::optional<std::string> prompt{}, additional_info{};
  std::string llm{}, model{}, platform{}, name{};
  // Declared last to match its place in the table below, whereas the create record has it second.
  std::optional<std::string> output_json_format{};

  static constexpr auto fields() {
    using A = UpdateAiPromptArgs;
    // Holds the create record's seven keys plus prompt_id, so a text added to one record usually
    // concerns the other as well.
    return std::make_tuple(field("prompt_id", &A::prompt_id), field("prompt", &A::prompt),
                           field("additional_info", &A::additional_info), field("llm", &A::llm),
                           field("model", &A::model), field("platform", &A::platform),
                           field("name", &A::name),
                           field("output_json_format", &A::output_json_format));
  }
};

// The arguments of `test_ai_prompt`.
struct TestAiPromptArgs {
  int32_t prompt_id{};
  std::string test_title{}, additional_info{};

  static constexpr auto fields() {
    using A = TestAiPromptArgs;
    // Both texts are plain strings, so neither can be held as absent, unlike additional_info in
    // the create and update records.
    return std::make_tuple(field("prompt_id", &A::prompt_id), field("test_title", &A::test_title),
                           field("additional_info", &A::additional_info));
  }
};

// The arguments of `gen_merch_metadata`, `gen_tiktokshop_metadata`, `gen_teepublic_metadata`
// and `gen_redbubble_metadata`.
struct GenMetadataArgs {
  // Four commands share this record, so a member added or a key renamed here changes the arguments
  // of all of them.
  int32_t product_id{};
  int32_t ai_prompt_id{};
  std::string additional_info{};

  static constexpr auto fields() {
    using A = GenMetadataArgs;
    return std::make_tuple(field("product_id", &A::product_id),
                           field("ai_prompt_id", &A::ai_prompt_id),
                           field("additional_info", &A::additional_info));
  }
};

// The arguments of `gen_amz_metadata`, whose product key differs from the other marketplaces'.
struct GenAmzMetadataArgs {
  int32_t product_id{};
  int32_t ai_prompt_id{};
  std::string additional_info{};

  static constexpr auto fields() {
    using A = GenAmzMetadataArgs;
    // The wire key is product_id_value although the member is product_id. Only the string has to
    // match the sender, so the member can be renamed freely but the key cannot.
    return std::make_tuple(field("product_id_value", &A::product_id),
                           field("ai_prompt_id", &A::ai_prompt_id),
                           field("additional_info", &A::additional_info));
  }
};

// The arguments of `gen_metadata_for_product_import_process`.
struct GenImportProcessMetadataArgs {
  int32_t import_process_id{};
  // Held as free text; the record itself does not limit which platform names it can carry.
  std::string platform{};
  int32_t ai_prompt_id{};
  std::string additional_info{};

  static constexpr auto fields() {
    using A = GenImportProcessMetadataArgs;
    // The key import_process_id takes the place of a product key, so one call names a whole import
    // process rather than a single product.
    return std::make_tuple(field("import_process_id", &A::import_process_id),
                           field("platform", &A::platform), field("ai_prompt_id", &A::ai_prompt_id),
                           field("additional_info", &A::additional_info));
  }
};

}  // namespace kestrune::models
