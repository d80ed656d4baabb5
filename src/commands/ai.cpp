#include "commands/ai.hpp"

#include "controllers/metadata_batch.hpp"
#include "services/ai_prompts_service.hpp"
#include "services/amz_product_metadata_service.hpp"
#include "services/merch_product_metadata_service.hpp"
#include "services/redbubble_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"
#include "services/tiktokshop_product_metadata_service.hpp"

namespace commands::ai {

namespace prompts = services::ai_prompts_service;

kestrune::Result<std::vector<models::AiPrompt>> query_ai_prompts(db::Connection& c) {
  return prompts::get_all(c);
}

kestrune::Result<std::optional<models::AiPrompt>> get_ai_prompt(db::Connection& c,
                                                                int32_t prompt_id) {
  return prompts::get_detail(c, prompt_id);
}

kestrune::Result<models::AiPrompt> create_ai_prompt(db::Connection& c,
                                                    std::optional<std::string> prompt,
                                                    std::optional<std::string> output_json_format,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name) {
  return prompts::create(c, std::move(prompt), std::move(output_json_format),
                         std::move(additional_info), std::move(llm), std::move(model),
                         std::move(platform), std::move(name));
}

kestrune::Result<models::AiPrompt> update_ai_prompt(db::Connection& c, int32_t prompt_id,
                                                    std::optional<std::string> prompt,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name,
                                                    std::optional<std::string> output_json_format) {
  return prompts::update(c, prompt_id, std::move(prompt), std::move(additional_info),
                         std::move(llm), std::move(model), std::move(platform), std::move(name),
                         std::move(output_json_format));
}

kestrune::Status delete_ai_prompt(db::Connection& c, int32_t prompt_id) {
  return prompts::delete_(c, prompt_id);
}

kestrune::Result<::ai::metadata_generator::json> test_ai_prompt(db::Connection& c,
                                                                int32_t prompt_id,
                                                                std::string test_title,
                                                                std::string additional_info) {
  return prompts::test(c, prompt_id, test_title, additional_info);
}

kestrune::Result<models::MerchGenData> gen_merch_metadata(db::Connection& c, int32_t product_id,
                                                          int32_t ai_prompt_id,
                                                          std::string additional_info) {
  return services::merch_product_metadata_service::auto_generate(c, product_id, ai_prompt_id,
                                                                 additional_info);
}

kestrune::Result<models::AmzGenData> gen_amz_metadata(db::Connection& c, int32_t product_id_value,
                                                      int32_t ai_prompt_id,
                                                      std::string additional_info) {
  return services::amz_product_metadata_service::auto_generate(c, product_id_value, ai_prompt_id,
                                                               additional_info);
}

kestrune::Result<models::TiktokShopGenData> gen_tiktokshop_metadata(db::Connection& c,
                                                                    int32_t product_id,
                                                                    int32_t ai_prompt_id,
                                                                    std::string additional_info) {
  return services::tiktokshop_product_metadata_service::auto_generate(c, product_id, ai_prompt_id,
                                                                      additional_info);
}

kestrune::Result<models::TeepublicGenData> gen_teepublic_metadata(db::Connection& c,
                                                                  int32_t product_id,
                                                                  int32_t ai_prompt_id,
                                                                  std::string additional_info) {
  return services::teepublic_product_metadata_service::auto_generate(c, product_id, ai_prompt_id,
                                                                     additional_info);
}

kestrune::Result<models::RedbubbleGenData> gen_redbubble_metadata(db::Connection& c,
                                                                  int32_t product_id,
                                                                  int32_t ai_prompt_id,
                                                                  std::string additional_info) {
  return services::redbubble_product_metadata_service::auto_generate(c, product_id, ai_prompt_id,
                                                                     additional_info);
}

kestrune::Status gen_metadata_for_product_import_process(db::Connection& c,
                                                         int32_t import_process_id,
                                                         std::string platform, int32_t ai_prompt_id,
                                                         std::string additional_info) {
  return controllers::metadata_batch::generate_for_import_process(c, import_process_id, platform,
                                                                  ai_prompt_id, additional_info);
}

}  // namespace commands::ai
