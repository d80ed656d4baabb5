#include "commands/metadata.hpp"

namespace commands {

kestrune::NotBuilt get_merch_metadata(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt create_merch_metadata(
    int32_t /*product_id*/, std::optional<std::string> /*title_value*/,
    std::optional<std::string> /*bullet1*/, std::optional<std::string> /*bullet2*/,
    std::optional<std::string> /*brand*/, std::optional<std::string> /*description*/,
    std::optional<std::string> /*design_link*/, std::optional<int32_t> /*design_width*/,
    std::optional<int32_t> /*design_height*/) {
  return {};
}
kestrune::NotBuilt update_merch_metadata(
    int32_t /*product_id*/, std::optional<std::string> /*title_value*/,
    std::optional<std::string> /*bullet1*/, std::optional<std::string> /*bullet2*/,
    std::optional<std::string> /*brand*/, std::optional<std::string> /*color*/,
    std::optional<std::string> /*description*/, std::optional<std::string> /*design_link*/,
    std::optional<int32_t> /*design_width*/, std::optional<int32_t> /*design_height*/) {
  return {};
}
kestrune::NotBuilt get_merch_metadata_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt count_merch_metadata_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt get_amz_metadata(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt create_amz_metadata(
    int32_t /*product_id*/, std::optional<std::string> /*title*/,
    std::optional<std::string> /*description*/, std::optional<std::string> /*keywords*/,
    std::optional<std::string> /*sku*/, std::optional<std::string> /*image_url_1*/,
    std::optional<std::string> /*image_url_2*/, std::optional<std::string> /*image_url_3*/,
    std::optional<std::string> /*image_url_4*/, std::optional<std::string> /*image_url_5*/) {
  return {};
}
kestrune::NotBuilt get_tiktokshop_metadata(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt create_tiktokshop_metadata(int32_t /*product_id*/,
                                              std::optional<std::string> /*title*/,
                                              std::string /*brand*/, std::string /*category*/,
                                              std::string /*product_description_generator*/) {
  return {};
}
kestrune::NotBuilt update_tiktokshop_metadata(int32_t /*product_id*/,
                                              std::optional<std::string> /*title*/,
                                              std::string /*brand*/, std::string /*category*/,
                                              std::string /*product_description_generator*/) {
  return {};
}
kestrune::NotBuilt get_tiktokshop_metadata_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt get_teepublic_metadata(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt create_teepublic_metadata(int32_t /*product_id*/,
                                             std::optional<std::string> /*title*/,
                                             std::optional<std::string> /*description*/,
                                             std::optional<std::string> /*main_tag*/,
                                             std::optional<std::string> /*supporting_tags*/,
                                             std::optional<std::string> /*color*/) {
  return {};
}
kestrune::NotBuilt update_teepublic_metadata(int32_t /*product_id*/,
                                             std::optional<std::string> /*title*/,
                                             std::optional<std::string> /*description*/,
                                             std::optional<std::string> /*main_tag*/,
                                             std::optional<std::string> /*supporting_tags*/,
                                             std::optional<std::string> /*color*/) {
  return {};
}
kestrune::NotBuilt get_teepublic_metadata_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt count_teepublic_metadata_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}
kestrune::NotBuilt count_teepublic_metadata_by_product_ids(std::vector<int32_t> /*product_ids*/) {
  return {};
}
kestrune::NotBuilt get_redbubble_metadata(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt create_redbubble_metadata(int32_t /*product_id*/,
                                             std::optional<std::string> /*title*/,
                                             std::optional<std::string> /*tags*/,
                                             std::optional<std::string> /*description*/,
                                             std::optional<std::string> /*color*/) {
  return {};
}
kestrune::NotBuilt update_redbubble_metadata(int32_t /*product_id*/,
                                             std::optional<std::string> /*title*/,
                                             std::string /*tags*/,
                                             std::optional<std::string> /*description*/,
                                             std::optional<std::string> /*color*/) {
  return {};
}
kestrune::NotBuilt get_redbubble_metadata_by_import_progress_id(int32_t /*import_process_id*/) {
  return {};
}

}  // namespace commands
