// Listing texts per marketplace.
#include "commands/metadata.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace metadata = commands::metadata;

std::vector<CommandRow> metadata_commands() {
  return {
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
  };
}

}  // namespace dispatch
