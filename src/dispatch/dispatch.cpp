// The command table: every command the interface can call, as data.
#include "dispatch/dispatch.hpp"

#include <memory>
#include <unordered_map>

#include "commands/ai.hpp"
#include "commands/design_import.hpp"
#include "commands/images.hpp"
#include "commands/import_processes.hpp"
#include "commands/metadata.hpp"
#include "commands/mockups.hpp"
#include "commands/products.hpp"
#include "commands/publishing.hpp"
#include "commands/settings.hpp"
#include "dispatch/pool.hpp"
#include "dispatch/table.hpp"

namespace dispatch {

namespace {

namespace ai = commands::ai;
namespace design_import = commands::design_import;
namespace images = commands::images;
namespace import_processes = commands::import_processes;
namespace metadata = commands::metadata;
namespace mockups = commands::mockups;
namespace products = commands::products;
namespace publishing = commands::publishing;
namespace settings = commands::settings;

}  // namespace

const std::vector<CommandRow>& command_table() {
  static const std::vector<CommandRow> table = {
      sync<&products::get_all_products_count>("get_all_products_count"),
      sync<&products::get_product>("get_product", "product_id"),
      sync<empty_on_failure<&products::query_products>>(
          "query_products", "search_term", "from_created_at", "to_created_at", "tag_ids"),
      sync<&products::get_products_by_import_process>("get_products_by_import_process",
                                                      "import_process_id"),
      sync<empty_on_failure<&products::get_product_images>>("get_product_images", "product_id"),
      sync<empty_on_failure<&products::get_product_tags>>("get_product_tags", "product_id"),
      sync<empty_on_failure<&products::get_product_categories>>("get_product_categories",
                                                                "product_id"),
      sync<null_on_failure<&products::delete_products>>("delete_products", "product_ids"),
      sync<null_on_failure<&products::update_products>>("update_products", "product_ids",
                                                        "new_title"),
      sync<null_on_failure<&products::update_product_title>>("update_product_title", "product_id",
                                                             "new_title"),
      sync<null_on_failure<&products::update_products_design_color>>("update_products_design_color",
                                                                     "product_ids", "design_color"),
      sync<null_on_failure<&products::create_product_tags>>("create_product_tags", "product_id",
                                                            "tags"),
      sync<null_on_failure<&products::create_product_categories>>("create_product_categories",
                                                                  "product_id", "categories"),
      sync<null_on_failure<&products::delete_product_tag>>("delete_product_tag", "product_tag_id"),
      sync<empty_on_failure<&import_processes::query_import_processes>>("query_import_processes"),
      sync<&import_processes::get_import_process>("get_import_process", "import_process_id"),
      sync<&import_processes::count_products_by_import_progress_id>(
          "count_products_by_import_progress_id", "import_process_id"),
      sync<always_null<&import_processes::delete_import_processes>>("delete_import_processes",
                                                                    "import_process_id"),
      sync<always_null<&import_processes::update_import_progress>>("update_import_progress",
                                                                   "import_process_id", "title"),
      sync<null_on_failure<&import_processes::delete_product_import_process>>(
          "delete_product_import_process", "import_process_id", "product_id"),
      sync<null_on_failure<&metadata::get_merch_metadata>>("get_merch_metadata", "product_id"),
      sync<&metadata::create_merch_metadata>("create_merch_metadata", "product_id", "title_value",
                                             "bullet1", "bullet2", "brand", "description",
                                             "design_link", "design_width", "design_height"),
      sync<&metadata::update_merch_metadata>("update_merch_metadata", "product_id", "title_value",
                                             "bullet1", "bullet2", "brand", "color", "description",
                                             "design_link", "design_width", "design_height"),
      sync<empty_on_failure<&metadata::get_merch_metadata_by_import_progress_id>>(
          "get_merch_metadata_by_import_progress_id", "import_process_id"),
      sync<&metadata::count_merch_metadata_by_import_progress_id>(
          "count_merch_metadata_by_import_progress_id", "import_process_id"),
      sync<&metadata::get_amz_metadata>("get_amz_metadata", "product_id"),
      sync<&metadata::create_amz_metadata>(
          "create_amz_metadata", "product_id", "title", "description", "keywords", "sku",
          "image_url_1", "image_url_2", "image_url_3", "image_url_4", "image_url_5"),
      stub<int32_t>("update_amz_metadata", "product_id"),
      sync<&metadata::get_tiktokshop_metadata>("get_tiktokshop_metadata", "product_id"),
      sync<&metadata::create_tiktokshop_metadata>("create_tiktokshop_metadata", "product_id",
                                                  "title", "brand", "category",
                                                  "product_description_generator"),
      sync<&metadata::update_tiktokshop_metadata>("update_tiktokshop_metadata", "product_id",
                                                  "title", "brand", "category",
                                                  "product_description_generator"),
      sync<empty_on_failure<&metadata::get_tiktokshop_metadata_by_import_progress_id>>(
          "get_tiktokshop_metadata_by_import_progress_id", "import_process_id"),
      sync<&metadata::get_teepublic_metadata>("get_teepublic_metadata", "product_id"),
      sync<&metadata::create_teepublic_metadata>("create_teepublic_metadata", "product_id", "title",
                                                 "description", "main_tag", "supporting_tags",
                                                 "color"),
      sync<&metadata::update_teepublic_metadata>("update_teepublic_metadata", "product_id", "title",
                                                 "description", "main_tag", "supporting_tags",
                                                 "color"),
      sync<empty_on_failure<&metadata::get_teepublic_metadata_by_import_progress_id>>(
          "get_teepublic_metadata_by_import_progress_id", "import_process_id"),
      sync<&metadata::count_teepublic_metadata_by_import_progress_id>(
          "count_teepublic_metadata_by_import_progress_id", "import_process_id"),
      sync<&metadata::count_teepublic_metadata_by_product_ids>(
          "count_teepublic_metadata_by_product_ids", "product_ids"),
      sync<&metadata::get_redbubble_metadata>("get_redbubble_metadata", "product_id"),
      sync<&metadata::create_redbubble_metadata>("create_redbubble_metadata", "product_id", "title",
                                                 "tags", "description", "color"),
      sync<&metadata::update_redbubble_metadata>("update_redbubble_metadata", "product_id", "title",
                                                 "tags", "description", "color"),
      sync<empty_on_failure<&metadata::get_redbubble_metadata_by_import_progress_id>>(
          "get_redbubble_metadata_by_import_progress_id", "import_process_id"),
      sync<&settings::get_setting>("get_setting"),
      serial<always_null<&settings::update_setting>>(
          "update_setting", "open_api_key", "gemini_api_key", "deepseek_api_key",
          "anthropic_api_key", "perperplexity_api_key", "flux_pro_api_key", "gpm_url",
          "genlogin_url", "gologin_url", "multilogin_url"),
      sync<&design_import::import_product_from_folder>("import_product_from_folder", "folder_path"),
      sync<&design_import::import_designs_from_file>("import_designs_from_file", "file_path"),
      sync<zero_on_failure<&design_import::import_designs>>(
          "import_designs", "import_name", "import_path", "design_params", "import_process_id"),
      sync<zero_on_failure<&design_import::import_products>>("import_products", "import_path",
                                                             "product_params"),
      stub<std::string>("import_product_from_gpmcrawler_output", "folder_path"),
      stub<int32_t>("query_designs", "design_id"),
      stub<int32_t>("get_design", "design_id"),
      stub<std::vector<int32_t>>("create_mockups", "product_ids"),
      async<&images::start_resize_images>("start_resize_images", "input_folder", "output_folder",
                                          "max_width"),
      async<&images::start_resize_images_by_import_process_id>(
          "start_resize_images_by_import_process_id", "import_process_id", "max_width"),
      async<&images::start_resize_images_by_local_link>("start_resize_images_by_local_link",
                                                        "local_link"),
      async<&images::remove_duplicate_files>("remove_duplicate_files", "input_folder"),
      async<&images::remove_watermark_for_product>("remove_watermark_for_product", "product_id"),
      async<&images::remove_watermark_for_products>("remove_watermark_for_products", "product_ids"),
      async<&images::extract_dominant_color>("extract_dominant_color", "image_path"),
      sync<&mockups::create_mockup_setting>("create_mockup_setting", "name_value",
                                            "background_color_value", "group_str_value",
                                            "crop_list", "file_list"),
      sync<null_on_failure<&mockups::get_mockup_setting>>("get_mockup_setting", "id_value"),
      async<empty_on_failure<&mockups::query_mockup_settings>>("query_mockup_settings"),
      async<&mockups::update_mockup>("update_mockup", "mockup_id", "name_value",
                                     "background_color_value", "group_str_value", "crop_list",
                                     "file_list"),
      sync<always_null<&mockups::delete_mockup>>("delete_mockup", "mockup_id"),
      sync<always_null<&mockups::delete_image>>("delete_image", "image_id"),
      sync<always_null<&mockups::update_mockup_setting_to_import_process>>(
          "update_mockup_setting_to_import_process", "import_process_id", "group_name", "mockup_id",
          "output_folder"),
      async<&mockups::create_product_mockup>("create_product_mockup", "product_id", "mockup_id",
                                             "output_path", "mockup_group_name"),
      async<&mockups::create_mockup_images_for_import_process>(
          "create_mockup_images_for_import_process", "import_process_id", "group", "mockup_id",
          "output_path"),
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
      sync<empty_on_failure<&publishing::query_antidetect_profiles>>(
          "query_antidetect_profiles", "search_term", "antidetect_platform"),
      sync<&publishing::get_antidetect_profile>("get_antidetect_profile", "id_value"),
      async<&publishing::sync_antidetect_profiles>("sync_antidetect_profiles", "antidetect_name"),
      async<&publishing::start_antidetect_profile>("start_antidetect_profile",
                                                   "antidetect_profile_id"),
      async<always_null<&publishing::delete_antidetect_profile>>("delete_antidetect_profile",
                                                                 "antidetect_profile_id"),
      async<&publishing::ping>("ping", "url"),
      async<&publishing::check_upload_api>("check_upload_api"),
      sync<null_on_failure<&publishing::query_merch_upload_settings>>(
          "query_merch_upload_settings"),
      sync<null_on_failure<&publishing::get_merch_upload_setting>>("get_merch_upload_setting",
                                                                   "merch_upload_setting_id"),
      sync<null_on_failure<&publishing::create_merch_upload_setting>>(
          "create_merch_upload_setting", "name", "dark_design_setting", "light_design_setting"),
      sync<null_on_failure<&publishing::update_merch_upload_setting>>(
          "update_merch_upload_setting", "merch_upload_setting_id", "name", "dark_design_setting",
          "light_design_setting"),
      sync<&publishing::delete_merch_upload_setting>("delete_merch_upload_setting",
                                                     "merch_upload_setting_id"),
      sync<always_null<&publishing::toggle_merch_uploaded>>("toggle_merch_uploaded", "product_id",
                                                            "merch_uploaded"),
      sync<always_null<&publishing::toggle_teepublic_uploaded>>("toggle_teepublic_uploaded",
                                                                "product_id", "teepublic_uploaded"),
      sync<always_null<&publishing::toggle_redbubble_uploaded>>("toggle_redbubble_uploaded",
                                                                "product_id", "redbubble_uploaded"),
      sync<always_null<&publishing::toggle_tiktokshop_uploaded>>(
          "toggle_tiktokshop_uploaded", "product_id", "teepublic_uploaded"),
      sync<&publishing::count_uploaded_merch_by_import_progress_id>(
          "count_uploaded_merch_by_import_progress_id", "import_process_id"),
      sync<&publishing::count_uploaded_teepublic_by_import_progress_id>(
          "count_uploaded_teepublic_by_import_progress_id", "import_process_id"),
      async<&publishing::upload_import_process_to_merch>(
          "upload_import_process_to_merch", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "merch_upload_setting_id", "driver_path",
          "number_of_upload_product"),
      async<&publishing::upload_import_process_to_teepublic>(
          "upload_import_process_to_teepublic", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "driver_path", "number_of_upload_product"),
      async<&publishing::upload_import_process_to_redbubble>(
          "upload_import_process_to_redbubble", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "driver_path", "number_of_upload_product"),
      async<&publishing::upload_import_process_to_tiktokshop>(
          "upload_import_process_to_tiktokshop", "import_process_id", "port", "antidetect_name",
          "antidetect_profile_id", "driver_path", "clone_url"),
      async<&publishing::upload_merch>("upload_merch", "antidetect_profile_id_value",
                                       "product_id_value", "design_url", "merch_upload_setting_id",
                                       "bg_color"),
      async<&publishing::upload_teepublic>("upload_teepublic", "antidetect_profile_id_value",
                                           "product_id_value", "design_url", "bg_color"),
      async<&publishing::upload_redbubble>("upload_redbubble", "antidetect_profile_id_value",
                                           "product_id_value", "design_url"),
      async<&publishing::create_merch_excel>("create_merch_excel", "input_folder", "copilot_key"),
      async<always_null<&publishing::upload_to_printerval>>("upload_to_printerval"),
  };
  return table;
}

namespace {

const std::unordered_map<std::string, const CommandRow*>& index_by_name() {
  static const auto index = [] {
    std::unordered_map<std::string, const CommandRow*> map;
    for (const auto& row : command_table()) map.emplace(row.name, &row);
    return map;
  }();
  return index;
}

void deliver(const Answer& answer, Outcome outcome);

// Writes the list, through the transport's block sink when it gives one.
void deliver_list(const Answer& answer, const models::StreamedList& list) {
  // A list answered whole keeps room for a year of a large catalogue up front: room not written
  // to costs address space only, while growing by copies would fault in and copy it again.
  constexpr size_t kWholeListRoom = size_t{64} << 20;
  models::JsonWriter w;
  if (answer.blocks) {
    w.send_blocks_to(answer.blocks, kBlockBytes);
  } else {
    w.reserve(kWholeListRoom);
    w.raw(std::string_view(kWrittenHeadroomText, kWrittenHeadroom));
  }
  auto failure = list.write(w);
  if (!failure && !w.flush()) {
    std::string gone(models::kReaderGone);
    failure = models::ListFailure{false, gone, gone};
  }
  if (!failure) {
    answer.resolve(answer.blocks ? streamed_json() : written_json(w.take()));
  } else if (w.sent_any()) {
    answer.reject(std::move(failure->cause));  // part of the text has gone: it cannot be taken back
  } else {
    deliver(answer, {failure->resolved, std::move(failure->value), std::nullopt});
  }
}

void deliver(const Answer& answer, Outcome outcome) {
  if (outcome.list) return deliver_list(answer, *outcome.list);
  if (outcome.resolved) {
    answer.resolve(std::move(outcome.value));
  } else {
    answer.reject(std::move(outcome.value));
  }
}

Strand& strand_for(const std::string& name) {
  // One strand per serial command, made before any worker can ask for it.
  static const auto strands = [] {
    std::unordered_map<std::string, std::unique_ptr<Strand>> map;
    for (const auto& row : command_table()) {
      if (row.mode == Mode::serial) map.emplace(row.name, std::make_unique<Strand>());
    }
    return map;
  }();
  return *strands.at(name);
}

}  // namespace

bool is_command(const std::string& name) {
  return index_by_name().contains(name);
}

void dispatch_command(const std::string& name, json args, Answer answer) {
  auto found = index_by_name().find(name);
  if (found == index_by_name().end()) {
    answer.reject("command " + name + " not found");
    return;
  }
  const CommandRow& row = *found->second;
  auto task = [&row, args = std::move(args), answer = std::move(answer)] {
    deliver(answer, row.run(args));
  };
  switch (row.mode) {
    case Mode::sync:
    case Mode::stub:
      task();
      return;
    case Mode::async:
      ElasticPool::instance().submit(std::move(task));
      return;
    case Mode::serial:
      strand_for(row.name).submit(std::move(task));
      return;
  }
}

}  // namespace dispatch
