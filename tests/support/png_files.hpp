#pragma once
// PNG files written and read back with the program's own codec, for tests that compare pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "imaging/image_core.hpp"

namespace testing_support {

inline void write_image(const std::filesystem::path& path,
                        const kestrune::helpers::image_core::Pixels& pixels) {
  auto written = kestrune::helpers::image_core::write_png(path, pixels);
  ASSERT_TRUE(written) << written.error();
}

inline kestrune::helpers::image_core::Pixels read_image(const std::filesystem::path& path) {
  auto decoded = kestrune::helpers::image_core::decode(path);
  EXPECT_TRUE(decoded) << path << ": " << decoded.error();
  return decoded ? std::move(decoded).value() : kestrune::helpers::image_core::Pixels{};
}

}  // namespace testing_support
