#include "commands/ai.hpp"

#include "services/ai_prompts_service.hpp"

namespace commands {

std::vector<models::AiPrompt> query_ai_prompts() {
  auto rows = services::ai_prompts_service::get_all();
  return rows ? std::move(*rows) : std::vector<models::AiPrompt>{};
}

std::optional<models::AiPrompt> get_ai_prompt(int32_t prompt_id) {
  auto row = services::ai_prompts_service::get_detail(prompt_id);
  return row ? std::move(*row) : std::nullopt;
}

kestrune::Result<models::AiPrompt> create_ai_prompt(std::optional<std::string> prompt,
                                                    std::optional<std::string> output_json_format,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name) {
  return services::ai_prompts_service::create(
      std::move(prompt), std::move(output_json_format), std::move(additional_info), std::move(llm),
      std::move(model), std::move(platform), std::move(name));
}

kestrune::Result<models::AiPrompt> update_ai_prompt(int32_t prompt_id,
                                                    std::optional<std::string> prompt,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name,
                                                    std::optional<std::string> output_json_format) {
  return services::ai_prompts_service::update(
      prompt_id, std::move(prompt), std::move(additional_info), std::move(llm), std::move(model),
      std::move(platform), std::move(name), std::move(output_json_format));
}

void delete_ai_prompt(int32_t prompt_id) {
  services::ai_prompts_service::delete_(prompt_id);
}

kestrune::Result<ai::metadata_generator::json> test_ai_prompt(int32_t prompt_id,
                                                              std::string test_title,
                                                              std::string additional_info) {
  return services::ai_prompts_service::test(prompt_id, test_title, additional_info);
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

}  // namespace commands
