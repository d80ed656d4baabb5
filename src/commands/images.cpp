#include "commands/images.hpp"

namespace commands::images {

kestrune::NotBuilt start_resize_images(std::string /*input_folder*/, std::string /*output_folder*/,
                                       uint32_t /*max_width*/) {
  return {};
}
kestrune::NotBuilt start_resize_images_by_import_process_id(int32_t /*import_process_id*/,
                                                            uint32_t /*max_width*/) {
  return {};
}
kestrune::NotBuilt start_resize_images_by_local_link(std::string /*local_link*/) {
  return {};
}
kestrune::NotBuilt remove_duplicate_files(std::string /*input_folder*/) {
  return {};
}
kestrune::NotBuilt remove_watermark_for_product(int32_t /*product_id*/) {
  return {};
}
kestrune::NotBuilt remove_watermark_for_products(std::vector<int32_t> /*product_ids*/) {
  return {};
}
kestrune::NotBuilt extract_dominant_color(std::string /*image_path*/) {
  return {};
}

}  // namespace commands::images
