// Image work on folders and products.
#include "commands/images.hpp"
#include "dispatch/rows.hpp"
#include "imaging/dominant_color.hpp"
#include "imaging/find_and_remove_duplicate_design.hpp"
#include "imaging/resize_image.hpp"
#include "models/args/images.hpp"
#include "models/args/products.hpp"
#include "publishing/watermark.hpp"

namespace kestrune::dispatch {

namespace resize_image = imaging::resize_image;
namespace watermark = publishing::watermark;

std::vector<CommandRow> images_commands() {
  return {
      async<&resize_image::resize_folder>("start_resize_images"),
      async<&resize_image::resize_import_process>("start_resize_images_by_import_process_id"),
      async<&commands::images::start_resize_images_by_local_link>(
          "start_resize_images_by_local_link"),
      async<&imaging::find_and_remove_duplicate_design::remove_duplicate_files>(
          "remove_duplicate_files"),
      async<&watermark::remove_for_product>("remove_watermark_for_product"),
      async<&watermark::remove_for_products>("remove_watermark_for_products"),
      async<&imaging::dominant_color::print_dominant_colors>("extract_dominant_color"),
  };
}

}  // namespace kestrune::dispatch
