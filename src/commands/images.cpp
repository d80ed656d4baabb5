#include "commands/images.hpp"

#include "controllers/watermark.hpp"
#include "helpers/dominant_color.hpp"
#include "helpers/find_and_remove_duplicate_design.hpp"
#include "helpers/resize_image.hpp"

namespace commands::images {

// Designs resized by link are brought to the print width of the shops.
constexpr uint32_t local_link_width = 4500;

kestrune::Status start_resize_images(std::string input_folder, std::string output_folder,
                                     uint32_t max_width) {
  return helpers::resize_image::resize_folder(input_folder, output_folder, max_width);
}
kestrune::Status start_resize_images_by_import_process_id(db::Connection& c,
                                                          int32_t import_process_id,
                                                          uint32_t max_width) {
  return helpers::resize_image::resize_import_process(c, import_process_id, max_width);
}
kestrune::Status start_resize_images_by_local_link(std::string local_link) {
  return helpers::resize_image::resize_image_and_save(local_link, local_link_width);
}
kestrune::Status remove_duplicate_files(std::string input_folder) {
  return helpers::find_and_remove_duplicate_design::main(input_folder);
}
void remove_watermark_for_product(db::Connection& c, int32_t product_id) {
  controllers::watermark::remove_for_product(c, product_id);
}
void remove_watermark_for_products(db::Connection& c, std::vector<int32_t> product_ids) {
  controllers::watermark::remove_for_products(c, product_ids);
}
kestrune::Status extract_dominant_color(std::string image_path) {
  return helpers::dominant_color::print_dominant_colors(image_path);
}

}  // namespace commands::images
