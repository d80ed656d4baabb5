// An in-place resize killed at any moment leaves the design either as it was or fully resized.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>

#include "imaging/image_core.hpp"
#include "process/support.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

namespace fs = std::filesystem;
using imaging::image_core::Pixels;

// Writes through one pointer that moves on three bytes per pixel, so the buffer must have no
// padding between rows.
Pixels textured(uint32_t width, uint32_t height) {
  Pixels like;
  like.bands = 3;
  like.interpretation = 22;  // sRGB
  auto pixels = imaging::image_core::allocate_like(like, width, height);
  EXPECT_TRUE(pixels) << pixels.error();
  unsigned char* p = pixels->data.get();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      p[0] = static_cast<unsigned char>(x / 3 + y);
      // Bit 6 of x ^ y gives a checkerboard of 64-pixel squares: (0, 0) is 30, (64, 0) is 200 and
      // (64, 64) is 30 again.
      p[1] = static_cast<unsigned char>((x ^ y) & 0x40 ? 200 : 30);
      p[2] = static_cast<unsigned char>(x * y >> 8);
    }
  return std::move(pixels).value();
}

TEST(ResizeKill, DesignIsAlwaysTheOldOrTheNewCompleteImage) {
  testing_support::TempDir dir;
  auto design = dir.path() / "design.png";
  auto original = dir.path() / "original";
  ASSERT_TRUE(imaging::image_core::write_png(original, textured(1500, 400)));
  std::vector<std::string> env{"DATABASE_URL=" + (dir.path() / "kestrune.sqlite").string()};
  std::string args = R"({"local_link": ")" + design.string() + R"("})";

  auto start_resize = [&] {
    // Each run must start from the 1500 by 400 image; without this copy a finished run would pass
    // its 4500 by 1200 result to the next one.
    fs::copy_file(original, design, fs::copy_options::overwrite_existing);
    return std::make_unique<process_tests::Child>(
        std::vector<std::string>{process_tests::bin("kestrune-invoke"),
                                 "start_resize_images_by_local_link", args},
        env);
  };
  auto check_whole = [&] {
    auto decoded = imaging::image_core::decode(design);
    ASSERT_TRUE(decoded) << decoded.error();
    bool old_image = decoded->width == 1500 && decoded->height == 400;
    bool new_image = decoded->width == 4500 && decoded->height == 1200;
    EXPECT_TRUE(old_image || new_image) << decoded->width << "x" << decoded->height;
    // At the old dimensions the byte count must match too, so a file encoded anew with another
    // length fails.
    if (old_image) {
      EXPECT_EQ(fs::file_size(design), fs::file_size(original));
    }
  };

  // One whole run gives the time scale for the moments of the kills.
  auto begin = std::chrono::steady_clock::now();
  auto whole = start_resize();
  ASSERT_EQ(whole->wait(std::chrono::seconds(60)), 0) << whole->err();
  auto run_time = std::chrono::steady_clock::now() - begin;
  check_whole();

  for (int percent : {0, 10, 25, 40, 55, 70, 80, 90, 95, 100}) {
    SCOPED_TRACE("killed at " + std::to_string(percent) + "% of a run");
    auto invoke = start_resize();
    ASSERT_TRUE(invoke->started());
    // If a full run took 400 ms, the 25 percent kill comes at 100 ms. Nothing has waited for the
    // child yet, so its pid stays its own even if it has already exited.
    std::this_thread::sleep_for(run_time * percent / 100);
    ::kill(invoke->pid(), SIGKILL);
    // The child is reaped before the file is read, so it can no longer write to it. Either ending
    // will do: 137 after the kill, or its own exit code when it finished first.
    ASSERT_TRUE(invoke->wait(std::chrono::seconds(30)).has_value());
    check_whole();
  }
}

}  // namespace
