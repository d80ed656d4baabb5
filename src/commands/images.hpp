#pragma once
// The image command that adds something to the helper it calls: the width a design resized by
// its link is brought to.

#include "core/result.hpp"

namespace kestrune::models {
struct LocalLinkArgs;
}  // namespace kestrune::models

namespace kestrune::commands::images {

kestrune::Status start_resize_images_by_local_link(const models::LocalLinkArgs& args);

}  // namespace kestrune::commands::images
