#include "commands/ai.hpp"

#include "services/ai_prompts_service.hpp"

namespace commands::ai {

namespace prompts = services::ai_prompts_service;

kestrune::Result<std::vector<models::AiPrompt>> query_ai_prompts() {
  return prompts::get_all();
}

kestrune::Result<std::optional<models::AiPrompt>> get_ai_prompt(int32_t prompt_id) {
  return prompts::get_detail(prompt_id);
}

kestrune::Result<models::AiPrompt> create_ai_prompt(std::optional<std::string> prompt,
                                                    std::optional<std::string> output_json_format,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name) {
  return prompts::create(std::move(prompt), std::move(output_json_format),
                         std::move(additional_info), std::move(llm), std::move(model),
                         std::move(platform), std::move(name));
}

kestrune::Result<models::AiPrompt> update_ai_prompt(int32_t prompt_id,
                                                    std::optional<std::string> prompt,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name,
                                                    std::optional<std::string> output_json_format) {
  return prompts::update(prompt_id, std::move(prompt), std::move(additional_info), std::move(llm),
                         std::move(model), std::move(platform), std::move(name),
                         std::move(output_json_format));
}

kestrune::Status delete_ai_prompt(int32_t prompt_id) {
  return prompts::delete_(prompt_id);
}

kestrune::Result<::ai::metadata_generator::json> test_ai_prompt(int32_t prompt_id,
                                                                std::string test_title,
                                                                std::string additional_info) {
  return prompts::test(prompt_id, test_title, additional_info);
}

kestrune::NotBuilt gen_merch_metadata(int32_t /*product_id*/, int32_t /*ai_prompt_id*/,
                                      std::string /*additional_info*/) {
  return {};
}
kestrune::NotBuilt gen_amz_metadata(int32_t /*product_id_value*/, int32_t /*ai_prompt_id*/,
                                    std::string /*additional_info*/) {
  return {};
}
kestrune::NotBuilt gen_tiktokshop_metadata(int32_t /*product_id*/, int32_t /*ai_prompt_id*/,
                                           std::string /*additional_info*/) {
  return {};
}
kestrune::NotBuilt gen_teepublic_metadata(int32_t /*product_id*/, int32_t /*ai_prompt_id*/,
                                          std::string /*additional_info*/) {
  return {};
}
kestrune::NotBuilt gen_redbubble_metadata(int32_t /*product_id*/, int32_t /*ai_prompt_id*/,
                                          std::string /*additional_info*/) {
  return {};
}
kestrune::NotBuilt gen_metadata_for_product_import_process(int32_t /*import_process_id*/,
                                                           std::string /*platform*/,
                                                           int32_t /*ai_prompt_id*/,
                                                           std::string /*additional_info*/) {
  return {};
}

}  // namespace commands::ai
