#pragma once
// AI prompts and listing-text generation: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/metadata_generator.hpp"
#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/gen_data.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands::ai {

kestrune::Result<std::vector<models::AiPrompt>> query_ai_prompts(db::Connection& c);
kestrune::Result<std::optional<models::AiPrompt>> get_ai_prompt(db::Connection& c,
                                                                int32_t prompt_id);
kestrune::Result<models::AiPrompt> create_ai_prompt(db::Connection& c,
                                                    std::optional<std::string> prompt,
                                                    std::optional<std::string> output_json_format,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name);
kestrune::Result<models::AiPrompt> update_ai_prompt(db::Connection& c, int32_t prompt_id,
                                                    std::optional<std::string> prompt,
                                                    std::optional<std::string> additional_info,
                                                    std::string llm, std::string model,
                                                    std::string platform, std::string name,
                                                    std::optional<std::string> output_json_format);
kestrune::Status delete_ai_prompt(db::Connection& c, int32_t prompt_id);
kestrune::Result<::ai::metadata_generator::json> test_ai_prompt(db::Connection& c,
                                                                int32_t prompt_id,
                                                                std::string test_title,
                                                                std::string additional_info);
// The listing texts of one product for one marketplace; placeholders when the prompt or the
// product cannot be found.
kestrune::Result<models::MerchGenData> gen_merch_metadata(db::Connection& c, int32_t product_id,
                                                          int32_t ai_prompt_id,
                                                          std::string additional_info);
kestrune::Result<models::AmzGenData> gen_amz_metadata(db::Connection& c, int32_t product_id_value,
                                                      int32_t ai_prompt_id,
                                                      std::string additional_info);
kestrune::Result<models::TiktokShopGenData> gen_tiktokshop_metadata(db::Connection& c,
                                                                    int32_t product_id,
                                                                    int32_t ai_prompt_id,
                                                                    std::string additional_info);
kestrune::Result<models::TeepublicGenData> gen_teepublic_metadata(db::Connection& c,
                                                                  int32_t product_id,
                                                                  int32_t ai_prompt_id,
                                                                  std::string additional_info);
kestrune::Result<models::RedbubbleGenData> gen_redbubble_metadata(db::Connection& c,
                                                                  int32_t product_id,
                                                                  int32_t ai_prompt_id,
                                                                  std::string additional_info);
// Generates and stores one marketplace's texts for every product of the import process.
kestrune::Status gen_metadata_for_product_import_process(db::Connection& c,
                                                         int32_t import_process_id,
                                                         std::string platform, int32_t ai_prompt_id,
                                                         std::string additional_info);

}  // namespace commands::ai
