// AI prompts and generated listing texts.
#include "commands/ai.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace ai = commands::ai;

std::vector<CommandRow> ai_commands() {
  return {
      sync<empty_on_failure<&ai::query_ai_prompts>>("query_ai_prompts"),
      sync<null_on_failure<&ai::get_ai_prompt>>("get_ai_prompt", "prompt_id"),
      sync<&ai::create_ai_prompt>("create_ai_prompt", "prompt", "output_json_format",
                                  "additional_info", "llm", "model", "platform", "name"),
      sync<&ai::update_ai_prompt>("update_ai_prompt", "prompt_id", "prompt", "additional_info",
                                  "llm", "model", "platform", "name", "output_json_format"),
      sync<null_on_failure<&ai::delete_ai_prompt>>("delete_ai_prompt", "prompt_id"),
      async<&ai::test_ai_prompt>("test_ai_prompt", "prompt_id", "test_title", "additional_info"),
      async<&ai::gen_merch_metadata>("gen_merch_metadata", "product_id", "ai_prompt_id",
                                     "additional_info"),
      async<&ai::gen_amz_metadata>("gen_amz_metadata", "product_id_value", "ai_prompt_id",
                                   "additional_info"),
      async<&ai::gen_tiktokshop_metadata>("gen_tiktokshop_metadata", "product_id", "ai_prompt_id",
                                          "additional_info"),
      async<&ai::gen_teepublic_metadata>("gen_teepublic_metadata", "product_id", "ai_prompt_id",
                                         "additional_info"),
      async<&ai::gen_redbubble_metadata>("gen_redbubble_metadata", "product_id", "ai_prompt_id",
                                         "additional_info"),
      async<&ai::gen_metadata_for_product_import_process>("gen_metadata_for_product_import_process",
                                                          "import_process_id", "platform",
                                                          "ai_prompt_id", "additional_info"),
  };
}

}  // namespace dispatch
