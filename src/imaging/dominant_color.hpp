#pragma once
// The main colours of an image, printed for tracing.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/result.hpp"

namespace kestrune::models {
struct ImagePathArgs;
}  // namespace kestrune::models

namespace kestrune::imaging::dominant_color {

struct Swatch {
  uint8_t red = 0, green = 0, blue = 0;
  uint32_t x = 0, y = 0;  // the first pixel, in reading order, that the swatch stands for
  uint64_t population = 0;
};

// The image's palette: at most 16 swatches, most populous first.
kestrune::Result<std::vector<Swatch>> extract_palette(const std::filesystem::path& path);

// Prints "Extracted {n} swatches", then colour, position and population of the five most
// populous swatches.
kestrune::Status print_dominant_colors(const models::ImagePathArgs& args);

}  // namespace kestrune::imaging::dominant_color
