// AI prompts and generated listing texts.
#include "dispatch/listing_rows.hpp"
#include "dispatch/rows.hpp"
#include "models/args/ai.hpp"
#include "publishing/metadata_batch.hpp"
#include "services/ai_prompts_service.hpp"

namespace kestrune::dispatch {

namespace {

namespace prompts = services::ai_prompts_service;

}  // namespace

std::vector<CommandRow> ai_commands() {
  std::vector<CommandRow> rows{
      sync<empty_on_failure<&prompts::get_all>>("query_ai_prompts"),
      sync<null_on_failure<&prompts::get_detail>>("get_ai_prompt"),
      sync<&prompts::create>("create_ai_prompt"),
      sync<&prompts::update>("update_ai_prompt"),
      sync<null_on_failure<&prompts::delete_>>("delete_ai_prompt"),
      async<&prompts::test>("test_ai_prompt"),
  };
  services::listings::for_each_kind([&]<class K>() { listing_rows::add_generation_row<K>(rows); });
  rows.push_back(async<&publishing::metadata_batch::generate_for_import_process>(
      "gen_metadata_for_product_import_process"));
  return rows;
}

}  // namespace kestrune::dispatch
