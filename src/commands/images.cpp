#include "commands/images.hpp"

#include "imaging/resize_image.hpp"
#include "models/args/images.hpp"

namespace kestrune::commands::images {

// Designs resized by link are brought to the print width of the shops.
constexpr uint32_t local_link_width = 4500;

kestrune::Status start_resize_images_by_local_link(const models::LocalLinkArgs& args) {
  return imaging::resize_image::resize_image_and_save(args.local_link, local_link_width);
}

}  // namespace kestrune::commands::images
