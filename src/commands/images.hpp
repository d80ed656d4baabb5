#pragma once
// The image command that adds something to the helper it calls: the width a design resized by
// its link is brought to.

#include "core/result.hpp"
#include "models/args/images.hpp"

namespace kestrune::commands::images {

kestrune::Status start_resize_images_by_local_link(const models::LocalLinkArgs& args);

}  // namespace kestrune::commands::images
