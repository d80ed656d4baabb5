#pragma once
// Records that the interface builds and sends in argument lists.

#include <cstdint>
#include <string>
#include <vector>

#include "models/field.hpp"

namespace kestrune::models {

// A product candidate found in an import folder.
struct FolderFiles {
  std::string title{};
  std::vector<std::string> images{};

  static constexpr const char* type_name = "FolderFiles";
  static constexpr auto fields() {
    return std::make_tuple(field("title", &FolderFiles::title),
                           field("images", &FolderFiles::images));
  }
};

// A design candidate read from an import CSV file.
struct DesignFiles {
  std::vector<std::string> images{};
  std::string title{};
  std::string color{};

  static constexpr const char* type_name = "DesignFiles";
  static constexpr auto fields() {
    return std::make_tuple(field("images", &DesignFiles::images),
                           field("title", &DesignFiles::title),
                           field("color", &DesignFiles::color));
  }
};

// One crop box of a mockup template, on a canvas 600 pixels wide.
struct CropList {
  bool enable{};
  int64_t x{}, y{}, width{}, height{}, angle{};

  static constexpr const char* type_name = "CropList";
  static constexpr auto fields() {
    return std::make_tuple(field("enable", &CropList::enable), field("x", &CropList::x),
                           field("y", &CropList::y), field("width", &CropList::width),
                           field("height", &CropList::height), field("angle", &CropList::angle));
  }
};

}  // namespace kestrune::models
