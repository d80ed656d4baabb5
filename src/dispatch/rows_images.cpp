// Image work on folders and products.
#include "commands/images.hpp"
#include "dispatch/rows.hpp"

namespace dispatch {

namespace images = commands::images;

std::vector<CommandRow> images_commands() {
  return {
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
  };
}

}  // namespace dispatch
