#pragma once
// Image files the program itself never writes (CMYK JPEGs above all), made with the image
// library, and the library's own reading of a file to compare the program's results with.

#include <array>
#include <filesystem>

namespace testing_support {

using Rgb8 = std::array<unsigned, 3>;

// A flat `width` x `height` CMYK JPEG of `colour`, converted by the library's colour management.
// The library writes CMYK inverted, with Adobe's marker; with `upright` the marker is taken out,
// so the same samples read as plain CMYK (a different colour).
void write_cmyk_jpeg(const std::filesystem::path& path, unsigned width, unsigned height,
                     Rgb8 colour, bool upright = false);

// The colour at (x, y) of the file turned into 8-bit sRGB by the library's colour management.
Rgb8 library_srgb_at(const std::filesystem::path& path, unsigned x, unsigned y);

}  // namespace testing_support
