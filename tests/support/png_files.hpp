#pragma once
// PNG files written and read back with the program's own codec, for tests that compare pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "imaging/image_core.hpp"

namespace testing_support {

inline void write_image(const std::filesystem::path& path,
                        const kestrune::imaging::image_core::Pixels& pixels) {
  auto written = kestrune::imaging::image_core::write_png(path, pixels);
  ASSERT_TRUE(written) << written.error();
}

inline kestrune::imaging::image_core::Pixels read_image(const std::filesystem::path& path) {
  auto decoded = kestrune::imaging::image_core::decode(path);
  EXPECT_TRUE(decoded) << path << ": " << decoded.error();
  return decoded ? std::move(decoded).value() : kestrune::imaging::image_core::Pixels{};
}

}  // namespace testing_support
