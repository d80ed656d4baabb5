#pragma once
// The argument records of the image commands: resizing, duplicates and colours.

#include <cstdint>
#include <string>
#include <tuple>

#include "models/field.hpp"

namespace kestrune::models {

// The arguments of `start_resize_images`.
struct StartResizeImagesArgs {
  std::string input_folder{};
  std::string output_folder{};
  uint32_t max_width{};
  static constexpr auto fields() {
    using A = StartResizeImagesArgs;
    return std::make_tuple(field("input_folder", &A::input_folder),
                           field("output_folder", &A::output_folder),
                           field("max_width", &A::max_width));
  }
};

// The arguments of `start_resize_images_by_import_process_id`.
struct StartResizeImagesByImportProcessIdArgs {
  int32_t import_process_id{};
  uint32_t max_width{};
  static constexpr auto fields() {
    using A = StartResizeImagesByImportProcessIdArgs;
    return std::make_tuple(field("import_process_id", &A::import_process_id),
                           field("max_width", &A::max_width));
  }
};

// The arguments of `start_resize_images_by_local_link`.
struct LocalLinkArgs {
  std::string local_link{};
  static constexpr auto fields() {
    return std::make_tuple(field("local_link", &LocalLinkArgs::local_link));
  }
};

// The arguments of `remove_duplicate_files`.
struct InputFolderArgs {
  std::string input_folder{};
  static constexpr auto fields() {
    return std::make_tuple(field("input_folder", &InputFolderArgs::input_folder));
  }
};

// The arguments of `extract_dominant_color`.
struct ImagePathArgs {
  std::string image_path{};
  static constexpr auto fields() {
    return std::make_tuple(field("image_path", &ImagePathArgs::image_path));
  }
};

}  // namespace kestrune::models
