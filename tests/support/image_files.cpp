/*
 * Makes flat-colour CMYK JPEGs through libvips and reads single pixels back as sRGB. The writer
 * fills an RGB buffer, labels it sRGB, converts it to CMYK and saves it; when asked, it then loads
 * the saved bytes again and rewrites the file with one segment cut out. Failures show up as
 * googletest assertions, not as return values.
 */
#include "support/image_files.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/deleter.hpp"

namespace testing_support {
namespace {

using Image = kestrune::Unique<VipsImage, &g_object_unref>;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The JPEG without its Adobe (APP14) segment.
std::string without_adobe_marker(const std::string& jpeg) {
  // Begins after the two-byte start marker and hops from segment to segment. The big-endian length
  // counts its own two bytes but not the marker, so a segment with length 14 takes 16 bytes in
  // all.
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == '\xff';) {
    size_t length = (size_t(uint8_t(jpeg[at + 2])) << 8) | uint8_t(jpeg[at + 3]);
    if (jpeg[at + 1] == '\xee') return jpeg.substr(0, at) + jpeg.substr(at + 2 + length);
    if (jpeg[at + 1] == '\xda') break;  // the scan: no marker before it
    at += 2 + length;
  }
  ADD_FAILURE() << "no Adobe marker in the JPEG";
  return jpeg;
}

}  // namespace

void write_cmyk_jpeg(const std::filesystem::path& path, unsigned width, unsigned height,
                     Rgb8 colour, bool upright) {
  ASSERT_EQ(VIPS_INIT("kestrune-tests"), 0);
  std::vector<unsigned char> samples(size_t{width} * height * 3);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<unsigned char>(colour[i % 3]);
  // libvips refers to `samples` without copying it and computes pixels only when they are needed,
  // so the vector must stay alive and unchanged until the save.
  Image flat(vips_image_new_from_memory(samples.data(), samples.size(), int(width), int(height), 3,
                                        VIPS_FORMAT_UCHAR));
  ASSERT_TRUE(flat) << vips_error_buffer();
  VipsImage* raw = nullptr;
  // Relabels the bands without touching the pixels; the conversion below needs to know that its
  // source is sRGB.
  ASSERT_EQ(vips_copy(flat.get(), &raw, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), 0);
  Image srgb(raw);
  ASSERT_EQ(vips_colourspace(srgb.get(), &raw, VIPS_INTERPRETATION_CMYK, nullptr), 0)
      << vips_error_buffer();
  Image cmyk(raw);
  ASSERT_EQ(cmyk->Bands, 4);
  ASSERT_EQ(vips_jpegsave(cmyk.get(), path.c_str(), "Q", 100, nullptr), 0) << vips_error_buffer();
  if (upright) {
    std::string plain = without_adobe_marker(read_all(path));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << plain;
  }
}

Rgb8 library_srgb_at(const std::filesystem::path& path, unsigned x, unsigned y) {
  EXPECT_EQ(VIPS_INIT("kestrune-tests"), 0);
  Image file(vips_image_new_from_file(path.c_str(), nullptr));
  EXPECT_TRUE(file) << vips_error_buffer();
  if (!file) return {};
  VipsImage* raw = nullptr;
  EXPECT_EQ(vips_colourspace(file.get(), &raw, VIPS_INTERPRETATION_sRGB, nullptr), 0)
      << vips_error_buffer();
  Image srgb(raw);
  double* values = nullptr;
  int count = 0;
  EXPECT_EQ(vips_getpoint(srgb.get(), &values, &count, int(x), int(y), nullptr), 0);
  Rgb8 out{};
  // Adding 0.5 before the cut to an integer rounds to the nearest, so 127.6 gives 128.
  for (int b = 0; b < 3 && b < count; ++b) out[b] = unsigned(values[b] + 0.5);
  g_free(values);
  return out;
}

}  // namespace testing_support
