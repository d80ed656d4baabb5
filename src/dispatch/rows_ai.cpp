// AI prompts and generated listing texts.
#include "dispatch/rows.hpp"
#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "publishing/metadata_batch.hpp"
#include "services/ai_prompts_service.hpp"
#include "services/amz_product_metadata_service.hpp"
#include "services/merch_product_metadata_service.hpp"
#include "services/redbubble_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"
#include "services/tiktokshop_product_metadata_service.hpp"

namespace kestrune::dispatch {

namespace {

namespace prompts = services::ai_prompts_service;
namespace merch = services::merch_product_metadata_service;
namespace amz = services::amz_product_metadata_service;
namespace tiktokshop = services::tiktokshop_product_metadata_service;
namespace teepublic = services::teepublic_product_metadata_service;
namespace redbubble = services::redbubble_product_metadata_service;

}  // namespace

std::vector<CommandRow> ai_commands() {
  return {
      sync<empty_on_failure<&prompts::get_all>>("query_ai_prompts"),
      sync<null_on_failure<&prompts::get_detail>>("get_ai_prompt"),
      sync<&prompts::create>("create_ai_prompt"),
      sync<&prompts::update>("update_ai_prompt"),
      sync<null_on_failure<&prompts::delete_>>("delete_ai_prompt"),
      async<&prompts::test>("test_ai_prompt"),
      async<&merch::auto_generate>("gen_merch_metadata"),
      async<&amz::auto_generate>("gen_amz_metadata"),
      async<&tiktokshop::auto_generate>("gen_tiktokshop_metadata"),
      async<&teepublic::auto_generate>("gen_teepublic_metadata"),
      async<&redbubble::auto_generate>("gen_redbubble_metadata"),
      async<&publishing::metadata_batch::generate_for_import_process>(
          "gen_metadata_for_product_import_process"),
  };
}

}  // namespace kestrune::dispatch
