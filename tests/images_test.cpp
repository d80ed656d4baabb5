// Resizing, duplicate removal and the colour report, through the commands and the files they
// leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <tuple>

#include "core/text.hpp"
#include "imaging/find_and_remove_duplicate_design.hpp"
#include "imaging/image_core.hpp"
#include "support/dispatch_call.hpp"
#include "support/image_files.hpp"
#include "support/png_files.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

namespace fs = std::filesystem;
using imaging::image_core::Pixels;
using testing_support::call;
using testing_support::read_image;
using testing_support::TempDir;
using testing_support::write_image;

// A test image: `sample(x, y, band)` gives each sample.
struct Shape {
  // Two or four bands mean that the last one is alpha; one or three mean there is none.
  // `make_pixels` derives the alpha flag and the colour interpretation from this number.
  uint32_t width, height, bands;
  bool sixteen_bit = false;
};

// Describes the layout in an otherwise empty `Pixels`, has `allocate_like` make a buffer of the
// wanted size with that layout, then fills it sample by sample.
Pixels make_pixels(Shape shape,
                   const std::function<unsigned(uint32_t, uint32_t, uint32_t)>& sample) {
  Pixels like;
  like.bands = shape.bands;
  like.sixteen_bit = shape.sixteen_bit;
  like.has_alpha = shape.bands == 2 || shape.bands == 4;
  like.interpretation =
      shape.bands >= 3 ? (shape.sixteen_bit ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB)
                       : (shape.sixteen_bit ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W);
  auto pixels = imaging::image_core::allocate_like(like, shape.width, shape.height);
  EXPECT_TRUE(pixels) << pixels.error();
  // Samples are asked for row by row, then by x, then by band. Callers may depend on this order:
  // the grained design further down draws from a running random state, and another order would
  // give other pixels.
  for (uint32_t y = 0; y < shape.height; ++y)
    for (uint32_t x = 0; x < shape.width; ++x)
      for (uint32_t b = 0; b < shape.bands; ++b) {
        // Counts samples and not bytes, with the bands of a pixel side by side: in an image 10
        // wide with 4 bands, x=7, y=1, band 1 is sample (10 + 7) * 4 + 1 = 69. Widening `y` first
        // keeps the product from overflowing 32 bits. The value is then cut to the sample's width,
        // so 300 is stored as 44 in an 8-bit image.
        size_t i = (size_t{y} * shape.width + x) * shape.bands + b;
        if (shape.sixteen_bit)
          reinterpret_cast<uint16_t*>(pixels->data.get())[i] =
              static_cast<uint16_t>(sample(x, y, b));
        else
          pixels->data.get()[i] = static_cast<unsigned char>(sample(x, y, b));
      }
  // The buffer is moved out of the result instead of being copied.
  return std::move(pixels).value();
}

// Writes one grey band without alpha. Two images of the same size and grey hold the same pixels,
// and the tests of duplicates pass different greys to get different files.
void write_flat(const fs::path& path, uint32_t width, uint32_t height, unsigned grey = 128) {
  write_image(path, make_pixels({width, height, 1}, [&](auto, auto, auto) { return grey; }));
}

// Uses the same index as `make_pixels` and returns 0 to 255 or 0 to 65535 depending on depth.
// Coordinates are not checked, so callers confirm the size first.
unsigned sample_at(const Pixels& p, uint32_t x, uint32_t y, uint32_t band) {
  size_t i = (size_t{y} * p.width + x) * p.bands + band;
  return p.sixteen_bit ? reinterpret_cast<const uint16_t*>(p.data.get())[i] : p.data.get()[i];
}

// Reads in binary mode, so the bytes can be compared exactly. A file that cannot be opened gives
// an empty string and not an error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Overwrites whatever is there, following a symbolic link. The temporary stream closes at the end
// of the statement, so the bytes can be read by others once this returns.
void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted, because a directory is listed in no defined order. Folders, links and hidden names are
// included, which lets a comparison with an exact list also catch temporary files left behind.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The bitwise form of the CRC-32 that PNG uses. `0u - (crc & 1u)` is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32_of(const std::string& bytes) {
  uint32_t crc = 0xffffffffu;
  // Taken as unsigned char, since a byte of 0x80 or more would otherwise be sign-extended and
  // disturb the upper bits of the checksum.
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims `width` x `height` pixels (its data is that of a 1x1 image).
std::string png_claiming(uint32_t width, uint32_t height, const fs::path& scratch) {
  // The scratch file stays on disk, so a caller that later lists its folder has to remove it.
  write_flat(scratch, 1, 1);
  std::string png = slurp(scratch);
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  // After the 8-byte signature come the header chunk's length and type, 4 bytes each, so width
  // starts at byte 16 and height at 20, both big-endian.
  png.replace(16, 8, be(width) + be(height));
  // The checksum at byte 29 covers the chunk type and its 13 data bytes, 17 bytes from 12 on. It
  // is computed after the new size is in place; with the old one a reader could refuse the file
  // for its checksum before looking at its size.
  png.replace(29, 4, be(crc32_of(png.substr(12, 17))));
  return png;
}

// --- resizing ---------------------------------------------------------------------------

testing_support::Answered resize_folder(const fs::path& in, const fs::path& out, uint32_t width) {
  // `width` is unsigned here, so the test of a negative width builds its own call.
  return call(
      "start_resize_images",
      {{"input_folder", in.string()}, {"output_folder", out.string()}, {"max_width", width}});
}

// 1032 * 4500 / 1000 is exactly 4644, yet 4643 is expected: in single precision the result lands
// just below and is cut, not rounded. Computing in double precision or rounding to nearest would
// change the height of such designs by one pixel.
TEST(ResizeImages, LocalLinkGivesTheTruncatedSinglePrecisionHeight) {
  TempDir dir;
  auto path = dir.path() / "design.png";
  write_flat(path, 1000, 1032);
  auto answer = call("start_resize_images_by_local_link", {{"local_link", path.string()}});
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_TRUE(answer.value.is_null());
  auto resized = read_image(path);
  EXPECT_EQ(resized.width, 4500u);
  EXPECT_EQ(resized.height, 4643u);
  // The new image replaces the old one under the same name, and no temporary file stays beside it.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"design.png"});
}

// The cases cover one to four bands, both depths, and enlarging, shrinking and keeping the size.
// Heights are cut: 30x31 at width 7 gives 7.23 and so 7 rows.
TEST(ResizeImages, KeepsAspectChannelsAndDepth) {
  struct Case {
    Shape shape;
    uint32_t max_width, height;
  } cases[] = {
      {{10, 12, 1}, 45, 54}, {{45, 54, 2}, 45, 54},     {{90, 108, 3}, 45, 54},
      {{20, 24, 4}, 45, 54}, {{30, 31, 3, true}, 7, 7}, {{16, 9, 1, true}, 32, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shape.width) + "x" + std::to_string(c.shape.height) + "x" +
                 std::to_string(c.shape.bands) + (c.shape.sixteen_bit ? " 16-bit" : ""));
    // New folders for each case, so that the a.png read back can only come from this case.
    TempDir in, out;
    // The samples run from 20 to 219, so an alpha band made this way is never fully transparent.
    write_image(in.path() / "a.png", make_pixels(c.shape, [](auto x, auto y, auto b) {
                  return (x * 7 + y * 3 + b * 50) % 200 + 20;
                }));
    auto answer = resize_folder(in.path(), out.path(), c.max_width);
    ASSERT_TRUE(answer.resolved) << answer.error();
    auto resized = read_image(out.path() / "a.png");
    EXPECT_EQ(resized.width, c.max_width);
    EXPECT_EQ(resized.height, c.height);
    EXPECT_EQ(resized.bands, c.shape.bands);
    EXPECT_EQ(resized.sixteen_bit, c.shape.sixteen_bit);
  }
}

TEST(ResizeImages, FolderTakesOnlyLowerCasePngFilesAndGoesOnPastBadOnes) {
  TempDir in, out;
  write_flat(in.path() / "a.png", 8, 4);
  write_flat(in.path() / "z.png", 8, 8);
  write_flat(in.path() / "b.PNG", 8, 4);
  write_flat(in.path() / "c.jpg", 8, 4);
  // A folder whose name ends in .png must be neither opened as an image nor entered, so d.png
  // inside it gives no output.
  fs::create_directory(in.path() / "sub.png");
  write_flat(in.path() / "sub.png" / "d.png", 8, 4);
  put(in.path() / "broken.png", "not an image");
  // Varied pixels give the file a sizeable data part. Cutting it in half leaves the header whole,
  // so the damage only shows while the pixels are being decoded.
  write_image(in.path() / "truncated.png",
              make_pixels({64, 64, 1}, [](auto x, auto y, auto) { return x * y % 251; }));
  auto whole = slurp(in.path() / "truncated.png");
  put(in.path() / "truncated.png", whole.substr(0, whole.size() / 2));
  // The header claims 32768 x 16384, that is 536,870,912 pixels, over data for a single one. The
  // scratch file is made in the output folder and removed before the resize, because that folder's
  // listing is compared exactly.
  put(in.path() / "huge.png", png_claiming(1u << 15, 1u << 14, out.path() / "scratch.png"));
  fs::remove(out.path() / "scratch.png");

  testing::internal::CaptureStderr();
  auto answer = resize_folder(in.path(), out.path(), 16);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer.resolved) << answer.error();
  // The damaged files leave nothing behind, not even a partly written image.
  EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"a.png", "z.png"}));
  EXPECT_EQ(read_image(out.path() / "a.png").height, 8u);
  EXPECT_EQ(read_image(out.path() / "z.png").height, 16u);
  // The messages are searched for one by one, since their order follows the folder's listing.
  for (const char* bad : {"broken.png", "truncated.png", "huge.png"})
    EXPECT_NE(err.find("Error processing image " + (in.path() / bad).string() + ": "),
              std::string::npos)
        << bad << " in " << err;
}

// A listener hears the count of files found, then each file as its turn comes with the count
// done before it, then one last report with the counts, all before the answer.
TEST(ResizeImages, TellsItsListenerEachFileInTurnAndEndsWithTheCountsBeforeItAnswers) {
  // The two cases show the two kinds of failure. A damaged design counts as failed and the run
  // goes on: 3 done, 2 succeeded, 1 failed. A missing output folder ends the run at the first
  // save: 1 done of 2 found, and the call rejects.
  struct Case {
    const char* name;
    bool output_exists;
    std::vector<std::string> designs;  // "broken.png" is not an image
    bool resolves;
    size_t done, succeeded, failed;
  } cases[] = {
      {"a damaged design among good ones", true, {"a.png", "broken.png", "z.png"}, true, 3, 2, 1},
      {"an output folder that is missing", false, {"a.png", "z.png"}, false, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir in, out;
    for (const auto& design : c.designs) {
      if (design == "broken.png") {
        put(in.path() / design, "not an image");
      } else {
        write_flat(in.path() / design, 8, 4);
      }
    }
    // Must not be counted: the number found is later compared with the designs alone.
    put(in.path() / "notes.txt", "not a design");
    fs::path output = c.output_exists ? out.path() : out.path() / "none";

    // Captured only to keep the expected messages out of the test output; the text is dropped.
    testing::internal::CaptureStderr();
    auto tracked =
        testing_support::call_tracked("start_resize_images", {{"input_folder", in.path().string()},
                                                              {"output_folder", output.string()},
                                                              {"max_width", 4}});
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(tracked.answer.resolved, c.resolves) << tracked.answer.error();
    const auto& reports = tracked.reports;
    // One report opens the run, one announces each file and one closes it: 3 files make 5 reports,
    // and the run that stops at its first file makes 3. It is an ASSERT because the code below
    // takes the first and last elements.
    ASSERT_EQ(reports.size(), c.done + 2);
    EXPECT_EQ(tracked.reports_before_answer, reports.size());
    EXPECT_EQ(reports.front().found, c.designs.size());
    EXPECT_EQ(reports.front().current, "");
    std::set<std::string> met;
    // Visits the reports between the first and the last. Report 1 announces the first file with 0
    // done, report 2 the second with 1 done, and so on.
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
      EXPECT_EQ(reports[i].done, i - 1);
      EXPECT_EQ(reports[i].found, c.designs.size());
      EXPECT_FALSE(reports[i].finished);
      met.insert(reports[i].current);
    }
    // A set as large as the number done means that no file was announced twice. Which file comes
    // first is left open, since it depends on the folder's listing.
    EXPECT_EQ(met.size(), c.done);
    for (const auto& name : met) EXPECT_NE(std::ranges::find(c.designs, name), c.designs.end());
    const auto& last = reports.back();
    EXPECT_TRUE(last.finished);
    EXPECT_EQ(last.current, "");
    EXPECT_EQ(std::tuple(last.found, last.done, last.succeeded, last.failed),
              std::tuple(c.designs.size(), c.done, c.succeeded, c.failed));
  }
}

// These failures reject the call, unlike an unreadable design, which is only reported. 2x1 at
// width 1 gives a height of 0.5, cut to 0. 1x2 at width 16384 gives 16384 x 32768, the same
// 536,870,912 pixels that huge.png claims.
TEST(ResizeImages, FailuresAnswerErrors) {
  TempDir in, tall, out;
  write_flat(in.path() / "a.png", 2, 1);
  write_flat(tall.path() / "a.png", 1, 2);
  // Each case holds an answer and not a call, so all four resizes run while the array is built,
  // before the first check.
  struct Case {
    const char* what;
    testing_support::Answered answer;
    const char* starts;
  } cases[] = {
      {"missing input folder", resize_folder(in.path() / "none", out.path(), 10),
       "Failed to read input folder: "},
      {"missing output folder", resize_folder(in.path(), out.path() / "none", 10),
       "Failed to save resized image: "},
      {"zero height", resize_folder(in.path(), out.path(), 1), "Failed to save resized image: "},
      {"over the pixel limit", resize_folder(tall.path(), out.path(), 16384),
       "Failed to save resized image: "},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.answer.resolved) << c.what;
    EXPECT_TRUE(c.answer.error().starts_with(c.starts)) << c.what << ": " << c.answer.error();
  }
  // Checks all the cases at once: no failed save may leave a file, whole or partial, in the output
  // folder.
  EXPECT_TRUE(fs::is_empty(out.path()));
  auto negative = call("start_resize_images", {{"input_folder", in.path().string()},
                                               {"output_folder", out.path().string()},
                                               {"max_width", -1}});
  EXPECT_FALSE(negative.resolved);
}

// The path given is a link ending in .png to a file ending in .jpg that holds PNG data. The
// resized image has to land in the file behind the link; writing over the link itself would leave
// real.jpg at its old size. The mode 0604 is an unusual one for a new file, so finding it
// afterwards shows that it was carried over.
TEST(ResizeImages, InPlaceWriteDecodesByContentAndReplacesALinksFileKeepingItsMode) {
  TempDir dir;
  auto real = dir.path() / "real.jpg";  // PNG data under a JPEG name
  write_flat(real, 100, 50);
  ::chmod(real.c_str(), 0604);
  auto link = dir.path() / "link.png";
  fs::create_symlink(real, link);
  auto answer = call("start_resize_images_by_local_link", {{"local_link", link.string()}});
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_TRUE(fs::is_symlink(link));
  // Byte 0 of the PNG signature is not a letter; the three letters follow it.
  EXPECT_EQ(slurp(real).substr(1, 3), "PNG");
  auto resized = read_image(real);
  EXPECT_EQ(resized.width, 4500u);
  EXPECT_EQ(resized.height, 2250u);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0604));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.png", "real.jpg"}));
}

// A design that cannot be decoded resolves with a line on standard error even when it is the only
// file of the call. The bytes on disk must stay as they were, so decoding has to succeed before
// anything is written.
TEST(ResizeImages, TruncatedFileInPlaceIsReportedAndLeftAlone) {
  TempDir dir;
  auto path = dir.path() / "a.png";
  write_flat(path, 64, 64);
  std::string whole = slurp(path);
  // 30 bytes are more than the 12 of the end chunk and the 4 of the checksum before it, so the cut
  // reaches into the image data.
  put(path, whole.substr(0, whole.size() - 30));
  testing::internal::CaptureStderr();
  auto answer = call("start_resize_images_by_local_link", {{"local_link", path.string()}});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(answer.resolved) << answer.error();
  EXPECT_NE(err.find("Error processing image " + path.string() + ": "), std::string::npos) << err;
  EXPECT_EQ(slurp(path), whole.substr(0, whole.size() - 30));
}

// The filter type of every row of a PNG file written by us (8-bit or 16-bit, no interlace).
std::vector<int> row_filters(const std::string& png, const Pixels& p) {
  std::string stream;
  // Chunks start after the 8-byte signature. Each has 12 bytes besides its data: length, type and
  // checksum, 4 bytes each. The casts to uint8_t stop bytes of 0x80 and more from being
  // sign-extended in the big-endian length.
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                      (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    // The data chunks are pieces of one zlib stream and inflate only when joined in file order.
    if (png.compare(at + 4, 4, "IDAT") == 0) stream += png.substr(at + 8, length);
    at += 12 + length;
  }
  // Each row is stored with one filter byte in front: 1531 grey 8-bit pixels take 1532 bytes.
  size_t row = size_t{p.width} * p.bands * (p.sixteen_bit ? 2 : 1) + 1;
  std::string raw(row * p.height, '\0');
  uLongf size = raw.size();
  // `size` holds the room in `raw` on entry. An incomplete stream, a wrong checksum at its end, or
  // more data than the image's rows need gives a code other than Z_OK.
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
            Z_OK);
  std::vector<int> filters;
  for (size_t y = 0; y < p.height; ++y) filters.push_back(raw[y * row]);
  return filters;
}

// Writes and reads back one to four bands at both depths and compares every byte. The filters are
// read from the files themselves, so a writer that stopped choosing one of them fails here even
// though its images still decode well.
TEST(PngWriter, EveryLayoutAndDepthDecodesToTheSamePixelsUnderEveryRowFilter) {
  // Rows of several kinds, so that each of the five filters wins somewhere: noise, left-to-right
  // ramps, copies of the row above, planes and a smooth bowl. Wide and tall enough for several
  // compression bands, and widths that are no multiple of any vector width.
  auto sample = [](uint32_t x, uint32_t y, uint32_t b) -> unsigned {
    // The kind changes every 7 rows and repeats after 35. The multiplications wrap in unsigned
    // arithmetic, so the noise is the same in every run.
    uint32_t kind = (y / 7) % 5, noise = (x * 2654435761u + y * 40503u + b * 97u) >> 7;
    switch (kind) {
      case 0:
        return noise;
      case 1:
        return x * 3 + b * 17 + (noise & 1);
      case 2:
        return ((y / 7) * 31 + x * x) + b;
      case 3:
        return x * 5 + y * 3 + b;
      default:
        return (x * x + y * y) / 64 + b * 9 + (noise & 3);
    }
  };
  TempDir dir;
  // Collected over all the shapes. A single image need not use all five filters; together they
  // must.
  std::set<int> seen;
  for (Shape shape : {Shape{1531, 900, 1}, Shape{997, 230, 2}, Shape{411, 310, 3},
                      Shape{353, 290, 4}, Shape{1201, 130, 1, true}, Shape{263, 170, 2, true},
                      Shape{487, 180, 3, true}, Shape{377, 420, 4, true}}) {
    SCOPED_TRACE(std::to_string(shape.bands) + " bands" + (shape.sixteen_bit ? " 16-bit" : ""));
    unsigned mask = shape.sixteen_bit ? 0xffff : 0xff;
    auto pixels = make_pixels(shape, [&](auto x, auto y, auto b) {
      unsigned v = sample(x, y, b);
      // Multiplying by 257 puts an 8-bit value in both bytes, and the added term makes the two
      // differ: 18 gives 0x1212 + 2 = 0x1214. Samples written with their bytes swapped would come
      // back as 0x1412 and be noticed.
      return (shape.sixteen_bit ? v * 257 + (v >> 3) : v) & mask;
    });
    auto path = dir.path() / "round-trip.png";
    write_image(path, pixels);
    auto back = read_image(path);
    // The layout is asserted before the bytes, since memcmp trusts the length it is given and
    // would read past a smaller buffer.
    ASSERT_EQ(back.width, shape.width);
    ASSERT_EQ(back.height, shape.height);
    ASSERT_EQ(back.bands, shape.bands);
    ASSERT_EQ(back.sixteen_bit, shape.sixteen_bit);
    size_t bytes = size_t{shape.width} * shape.height * shape.bands * (shape.sixteen_bit ? 2 : 1);
    EXPECT_EQ(std::memcmp(back.data.get(), pixels.data.get(), bytes), 0);
    for (int f : row_filters(slurp(path), pixels)) seen.insert(f);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

// The chunk types of a PNG file in order; a chunk whose checksum is wrong shows as "bad CRC".
std::vector<std::string> chunk_types(const std::string& png) {
  std::vector<std::string> types;
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                      (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    // A chunk that claims to reach past the end of the file stops the walk, so a cut file shows as
    // a list that lacks its last types.
    if (at + 12 + length > png.size()) break;
    // The checksum covers the type and the data but not the length field, hence `length + 4` bytes
    // from `at + 4`. The stored value follows the data, at `at + 8 + length`.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    const auto* stored = reinterpret_cast<const uint8_t*>(png.data() + at + 8 + length);
    uint32_t expected = (uint32_t(stored[0]) << 24) | (uint32_t(stored[1]) << 16) |
                        (uint32_t(stored[2]) << 8) | stored[3];
    types.push_back(crc == expected ? png.substr(at + 4, 4) : "bad CRC");
    at += 12 + length;
  }
  return types;
}

// A writer that compresses bands separately has to join them into one valid zlib stream. The
// checks look at the chunks, at the joined stream and at the decoded pixels.
TEST(PngWriter, ImagesOfManyBandsMakeOneStreamWhateverEachBandEndsOn) {
  // Stretches of rows that compress very differently (noise that deflate stores as it is, runs
  // of one value, ramps), so that bands end in blocks of every kind; images of several MiB, so
  // that they are cut into several bands, one of them with rows of over 1 MiB each. The
  // 1800-wide image is flat artwork (two colours and a soft edge), which is deflated at another
  // level than the others.
  auto flat = [](uint32_t x, uint32_t y, uint32_t b) -> unsigned {
    // `d` grows along the diagonal. Band 0 is 30 up to 1699, climbs by 20 a step from 1700 to 170
    // at 1707, and is 210 from 1708 on.
    uint32_t d = x + y;
    return d < 1700 ? 30 + b : d < 1708 ? 30 + b + (d - 1700) * 20 : 210 - b;
  };
  auto sample = [](uint32_t x, uint32_t y, uint32_t b) -> unsigned {
    // The kind changes every 97 rows, so the tall images meet all three, while the image of 7 rows
    // is noise from top to bottom.
    switch ((y / 97) % 3) {
      case 0:
        return (x * 2654435761u + y * 40503u + b * 97u) >> 11;
      case 1:
        return 200 + b;
      default:
        return x / 3 + y + b * 40;
    }
  };
  TempDir dir;
  // The 3x1 image is the other extreme, a file with hardly any data. The width 1800 also selects
  // the flat artwork below, so that shape and that test have to change together.
  for (Shape shape : {Shape{1024, 1700, 4}, Shape{2311, 900, 3}, Shape{140001, 7, 4, true},
                      Shape{3, 1, 1}, Shape{1800, 2000, 4}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    unsigned mask = shape.sixteen_bit ? 0xffff : 0xff;
    auto pixels = make_pixels(shape, [&](auto x, auto y, auto b) {
      unsigned v = shape.width == 1800 ? flat(x, y, b) : sample(x, y, b);
      return (shape.sixteen_bit ? v * 257 + (x & 255) : v) & mask;
    });
    auto path = dir.path() / "bands.png";
    write_image(path, pixels);
    auto png = slurp(path);
    auto types = chunk_types(png);
    // Header, at least one data chunk, and end. The ranges below step over the first and last
    // element and need this many.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    // A data chunk with a wrong checksum appears as "bad CRC" and so fails this check too.
    EXPECT_TRUE(std::all_of(types.begin() + 1, types.end() - 1,
                            [](const std::string& t) { return t == "IDAT"; }));
    // Whether the stream inflates is checked by the expectation inside `row_filters`.
    EXPECT_EQ(row_filters(png, pixels).size(), shape.height) << "the IDAT data inflates whole";
    auto back = read_image(path);
    ASSERT_EQ(back.width, shape.width);
    ASSERT_EQ(back.height, shape.height);
    EXPECT_EQ(std::memcmp(back.data.get(), pixels.data.get(), pixels.byte_count()), 0);
  }
}

// The kernel's weights add up to one, so a flat area must keep its exact value when enlarged or
// shrunk. The step shows the kernel's shape through the rings on both sides.
TEST(Resampler, ConstantStaysConstantAndAStepRingsLikeLanczos3) {
  TempDir dir;
  auto flat = dir.path() / "flat.png";
  write_image(flat, make_pixels({37, 23, 4}, [](auto, auto, uint32_t b) {
                return std::array<unsigned, 4>{200, 17, 99, 255}[b];
              }));
  // A step from 64 to 192 along each row, enlarged 8 times.
  auto edge = dir.path() / "edge.png";
  write_image(edge,
              make_pixels({16, 2, 1}, [](uint32_t x, auto, auto) { return x < 8 ? 64 : 192; }));
  TempDir small;
  // Has to run before the loop below, which writes the enlarged images over both input files. The
  // step image is shrunk too, from 16x2 to 9x1, but its result is not looked at.
  auto shrunk = resize_folder(dir.path(), small.path(), 9);
  ASSERT_TRUE(shrunk.resolved) << shrunk.error();
  for (const auto& path : {flat, edge}) {
    auto answer = call("start_resize_images_by_local_link", {{"local_link", path.string()}});
    ASSERT_TRUE(answer.resolved) << answer.error();
  }
  auto little = read_image(small.path() / "flat.png");
  ASSERT_EQ(little.width, 9u);
  for (uint32_t y = 0; y < little.height; ++y)
    for (uint32_t x = 0; x < little.width; ++x)
      for (uint32_t b = 0; b < 4; ++b)
        ASSERT_EQ(sample_at(little, x, y, b), (std::array<unsigned, 4>{200, 17, 99, 255}[b]));
  auto big = read_image(flat);
  // A grid of points stands for an image of over twelve million pixels. The steps of 97 and 13
  // keep the check quick while still spreading it over the whole picture.
  for (uint32_t y = 0; y < big.height; y += 97)
    for (uint32_t x = 0; x < big.width; x += 13)
      for (uint32_t b = 0; b < 4; ++b)
        ASSERT_EQ(sample_at(big, x, y, b), (std::array<unsigned, 4>{200, 17, 99, 255}[b]));

  // Positions below are in input pixels (281.25 output pixels each); the step lies at 8.0.
  // The kernel passes through the input samples at pixel centres; between them, right of the
  // step, the row overshoots 192 (first lobe), one pixel further dips under it (second lobe, which
  // a bicubic filter lacks) and settles beyond the kernel's reach. Left of it, the mirror image.
  auto row = read_image(edge);
  ASSERT_EQ(row.width, 4500u);
  // Turns a position in input pixels into an output column: 9.0 becomes column 2531. The first row
  // is enough, since both input rows are the same.
  auto at = [&](double input_x) { return int(sample_at(row, uint32_t(input_x * 281.25), 0, 0)); };
  EXPECT_GT(at(9.0), 192);   // first lobe: overshoot
  EXPECT_LT(at(10.0), 192);  // second lobe: undershoot
  EXPECT_LT(at(7.0), 64);    // mirror
  EXPECT_GT(at(6.0), 64);
  // 12.5 lies 4.5 input pixels from the step and the kernel reaches 3, so it covers only samples
  // of 192. One level is left for rounding.
  EXPECT_NEAR(at(12.5), 192, 1);
  EXPECT_NEAR(at(3.5), 64, 1);
}

// Colour has to be weighted by alpha while resampling. If the bands were filtered independently,
// the invisible red would mix into the half-transparent pixels where the halves meet and show as a
// purple fringe.
TEST(Resampler, ColourUnderTransparentPixelsDoesNotBleed) {
  TempDir dir;
  auto path = dir.path() / "half.png";
  // Left half invisible red, right half opaque blue.
  write_image(
      path, make_pixels({20, 4, 4}, [](uint32_t x, auto, uint32_t b) {
        bool left = x < 10;
        return std::array<unsigned, 4>{left ? 255u : 0u, 0, left ? 0u : 255u, left ? 0u : 255u}[b];
      }));
  auto answer = call("start_resize_images_by_local_link", {{"local_link", path.string()}});
  ASSERT_TRUE(answer.resolved) << answer.error();
  auto out = read_image(path);
  for (uint32_t x = 0; x < out.width; ++x) {
    // A fully transparent pixel shows no colour, so its other bands may hold anything. All the
    // remaining pixels must be pure blue. One row is checked because the picture does not change
    // with y.
    if (sample_at(out, x, 1, 3) == 0) continue;
    ASSERT_EQ(sample_at(out, x, 1, 0), 0u) << "red at x=" << x;
    ASSERT_EQ(sample_at(out, x, 1, 2), 255u) << "blue at x=" << x;
  }
}

// Lanczos3 computed directly from its definition: an output pixel's centre mapped back into the
// input, every input pixel within three lobes (stretched by the shrink factor) weighted by
// sinc(d) sinc(d/3), the weights normalised over the pixels that exist.
std::vector<double> lanczos3_weights(uint32_t in_size, uint32_t out_size, uint32_t at) {
  // At 0 the formula would divide zero by zero; the limit there is 1.
  const auto sinc = [](double x) {
    return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  };
  // Shrinking widens the kernel so that it takes in all the pixels that fall together: 16 to 6
  // gives a scale of 0.375 and a stretch of 2.67, a reach of 8 input pixels to each side. When
  // enlarging, the stretch stays 1.
  const double scale = double(out_size) / in_size, stretch = std::max(1.0, 1.0 / scale);
  // Half a pixel is added because positions refer to pixel centres: for 16 to 40, output pixel 0
  // is centred at 0.5 / 2.5 = 0.2 in the input.
  const double centre = (at + 0.5) / scale;
  std::vector<double> weights(in_size, 0.0);
  double sum = 0.0;
  for (uint32_t j = 0; j < in_size; ++j) {
    const double d = (j + 0.5 - centre) / stretch;
    if (std::abs(d) < 3.0) sum += weights[j] = sinc(d) * sinc(d / 3.0);
  }
  // Near a border part of the kernel falls outside the image. Dividing by the sum of the weights
  // that remain keeps the brightness there.
  for (double& w : weights) w /= sum;
  return weights;
}

// Compares the resizer with a slow, direct calculation over all input pixels. The height follows
// the cut rule, 6 * 10 / 16 = 3.75 giving 3, and the vertical weights use the real ratio 3 to 10,
// not that of the widths.
TEST(Resampler, MatchesAReferenceLanczos3WithinOneLevel) {
  TempDir in;
  const Shape shape{16, 10, 3};
  const auto sample = [](uint32_t x, uint32_t y, uint32_t b) {
    return (x * 97 + y * 57 + b * 31 + x * y * 13) % 256;  // busy detail, hard edges
  };
  write_image(in.path() / "a.png", make_pixels(shape, sample));
  struct Case {
    const char* what;
    uint32_t width, height;
  } cases[] = {{"enlarged", 40, 25}, {"shrunk", 6, 3}, {"same size", 16, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir out;
    auto answer = resize_folder(in.path(), out.path(), c.width);
    ASSERT_TRUE(answer.resolved) << answer.error();
    auto resized = read_image(out.path() / "a.png");
    ASSERT_EQ(resized.width, c.width);
    ASSERT_EQ(resized.height, c.height);
    int off = 0;
    for (uint32_t y = 0; y < c.height; ++y) {
      // The filter is separable: a pixel's weight is its row weight times its column weight, so
      // the row weights are needed once for each output row.
      auto down = lanczos3_weights(shape.height, c.height, y);
      for (uint32_t x = 0; x < c.width; ++x) {
        auto across = lanczos3_weights(shape.width, c.width, x);
        for (uint32_t b = 0; b < 3; ++b) {
          double sum = 0.0;
          for (uint32_t j = 0; j < shape.height; ++j)
            for (uint32_t i = 0; i < shape.width; ++i) sum += down[j] * across[i] * sample(i, j, b);
          // The negative lobes can push a sum below 0 or above 255, and clamping comes first so
          // that such sums compare with what 8 bits can hold.
          const int expected = int(std::lround(std::clamp(sum, 0.0, 255.0)));
          const int got = int(sample_at(resized, x, y, b));
          // `off` grows only on a mismatch, and after five of them a case reports no more. One
          // failure is enough to fail the test, and a broken filter would otherwise print
          // thousands.
          if (std::abs(got - expected) > 1 && off++ < 5)
            ADD_FAILURE() << "(" << x << "," << y << ") band " << b << ": " << got << ", reference "
                          << expected;
        }
      }
    }
  }
}

// The same colour is stored in both ways a CMYK JPEG may hold its inks, and each must come out as
// RGB matching the imaging library's own conversion of that file, not a value worked out here.
TEST(ResizeImages, CmykJpegComesOutAsEightBitRgbInTheLibrarysColours) {
  for (bool upright : {false, true}) {
    SCOPED_TRACE(upright ? "plain CMYK" : "inverted CMYK with Adobe's marker");
    TempDir in, out;
    auto jpeg = in.path() / "design.png";  // chosen by content, whatever the name
    testing_support::write_cmyk_jpeg(jpeg, 20, 10, {200, 40, 60}, upright);
    auto expected = testing_support::library_srgb_at(jpeg, 10, 5);
    auto answer = resize_folder(in.path(), out.path(), 40);
    ASSERT_TRUE(answer.resolved) << answer.error();
    auto png = slurp(out.path() / "design.png");
    // Makes sure that bytes 24 and 25 exist. They follow the width and height in the header and
    // hold the bit depth and the colour type.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(int(png[24]), 8) << "bit depth";
    EXPECT_EQ(int(png[25]), 2) << "colour type: RGB";
    auto resized = read_image(out.path() / "design.png");
    ASSERT_EQ(resized.width, 40u);
    // Two corners and the middle of the 40x20 result are compared with one expected colour, within
    // 3 levels.
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{20u, 10u}, std::pair{39u, 19u}})
      for (uint32_t b = 0; b < 3; ++b)
        EXPECT_NEAR(int(sample_at(resized, x, y, b)), int(expected[b]), 3)
            << "(" << x << "," << y << ") band " << b;
  }
}

// In a folder open to all, a file can be replaced by renaming a new one over it, whatever its own
// mode. The resize must therefore heed the mode of the design itself and refuse.
TEST(ResizeImages, WriteProtectedDesignIsRefusedAndLeftAlone) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);  // a folder everyone may write in
  auto locked = dir.path() / "locked.png", open = dir.path() / "open.png";
  write_flat(locked, 20, 10);
  write_flat(open, 20, 10);
  ::chmod(locked.c_str(), 0444);
  const bool root = ::geteuid() == 0;
  // Root may write any file: the resize then runs as an ordinary user, who owns `open`.
  if (root) {
    ASSERT_EQ(::chown(open.c_str(), 65534, 65534), 0);
  }
  const std::string before = slurp(locked);
  // Runs the command in a process of its own, because the change of user must not affect the test
  // process.
  auto resize = [&](const fs::path& design) {
    std::vector<std::string> argv = {testing_support::bin("kestrune-invoke"),
                                     "start_resize_images_by_local_link",
                                     dispatch::json{{"local_link", design.string()}}.dump()};
    if (root)
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    // The database and the data folder are placed in the same open folder, so that the ordinary
    // user can create them there.
    return testing_support::run_process(argv,
                                        {"DATABASE_URL=" + (dir.path() / "db.sqlite").string(),
                                         "XDG_DATA_HOME=" + (dir.path() / "data").string()});
  };
  auto refused = resize(locked);
  EXPECT_EQ(refused.exit_code, 1) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("Failed to save resized image: "), std::string::npos) << refused.err;
  // Compared inside EXPECT_TRUE so that a failure prints the message and not two binary files.
  EXPECT_TRUE(slurp(locked) == before) << "the locked design was replaced";
  EXPECT_EQ(fs::status(locked).permissions(), fs::perms(0444));

  // The counterpart: same folder, same user, but a writable design. That it succeeds shows the
  // refusal above came from the file's mode and not from the setup.
  auto done = resize(open);
  EXPECT_EQ(done.exit_code, 0) << done.out << done.err;
  EXPECT_EQ(read_image(open).width, 4500u);
  // The database files also live here, so the listing is not compared exactly; instead no hidden
  // name may remain.
  for (const auto& name : names_in(dir.path())) EXPECT_FALSE(name.starts_with(".")) << name;
}

// A new output file gets the mode an ordinary program would give it: 0600 under a mask of 077 and
// 0664 under 002. An image written through a private temporary file would need its mode set for
// this to hold.
TEST(ResizeImages, NewFilesFollowTheFileCreationMask) {
  for (mode_t mask : {077, 002}) {
    TempDir in, out;
    write_flat(in.path() / "a.png", 4, 4);
    // The mask belongs to the whole process. It is put back before the ASSERT, which could leave
    // the function early and let the mask leak into later tests.
    const mode_t before = ::umask(mask);
    auto answer = resize_folder(in.path(), out.path(), 8);
    ::umask(before);
    ASSERT_TRUE(answer.resolved) << answer.error();
    EXPECT_EQ(fs::status(out.path() / "a.png").permissions(), fs::perms(0666 & ~mask))
        << "umask " << std::oct << mask;
  }
}

// A digest of decoded pixels (FNV-1a), to pin what a resize produces.
uint64_t pixel_digest(const Pixels& p) {
  // Each byte is mixed in and the result multiplied, wrapping at 64 bits, so both the values and
  // their order count. The size is not part of the digest and is checked separately.
  uint64_t h = 0xcbf29ce484222325u;
  for (size_t i = 0; i < p.byte_count(); ++i) h = (h ^ p.data.get()[i]) * 0x100000001b3u;
  return h;
}

// Print designs go through one core or every core the process may use: the file written is the
// same byte for byte, and it holds the pixels the resize has always produced. Both kinds of
// artwork are there, since flat and grained designs are compressed differently, and both are
// large enough to be written in several bands.
TEST(ResizeImages, WritesTheSameFileOnOneCoreAsOnAll) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "the process may use one core only";
  // The first core the process may use. Core 0 may not be among them, and `taskset` cannot pin to
  // a core that is not allowed. At least two are set here, so the search ends.
  int one_core = 0;
  while (!CPU_ISSET(one_core, &allowed)) ++one_core;

  struct Case {
    const char* name;
    bool grain;
    uint64_t pixels;  // digest of the decoded result
  } cases[] = {{"flat.png", false, 3444060808889867138u},
               {"grained.png", true, 5916571400025310598u}};
  TempDir in, one, all;
  for (const auto& c : cases) {
    // Starts afresh for each image and advances only for colour samples inside the disc, so the
    // grain is the same in every run.
    uint32_t noise = 12345;
    write_image(in.path() / c.name,
                make_pixels({600, 720, 4}, [&](uint32_t x, uint32_t y, uint32_t b) {
                  const int dx = int(x) - 300, dy = int(y) - 330;
                  // Outside a disc of radius 250 around (300, 330) all four bands are zero, which
                  // makes those pixels fully transparent.
                  if (dx * dx + dy * dy > 250 * 250) return 0u;
                  if (b == 3) return 255u;
                  noise = noise * 1103515245u + 12345u;
                  const unsigned grain = c.grain ? (noise >> 16) % 25 : 12;
                  // With full grain in band 2 the sum can reach 40 + 120 + 89 + 24 = 273, which
                  // `make_pixels` stores as 17. The expected digests include this wrapping, so
                  // changing the formula or clamping it changes them.
                  return unsigned(40 + b * 60 + (x + 2 * y) % 90 + grain);
                }));
  }
  // A separate process lets `taskset` limit the cores before the program starts, when it may
  // decide how many threads to use. The output folder also receives the database and data folder,
  // so the images are compared by name and not by listing.
  auto resize = [&](const fs::path& out, bool pinned) {
    std::vector<std::string> argv = {testing_support::bin("kestrune-invoke"), "start_resize_images",
                                     dispatch::json{{"input_folder", in.path().string()},
                                                    {"output_folder", out.string()},
                                                    {"max_width", 1500}}
                                         .dump()};
    if (pinned) argv.insert(argv.begin(), {"/usr/bin/taskset", "-c", std::to_string(one_core)});
    return testing_support::run_process(argv, {"DATABASE_URL=" + (out / "db.sqlite").string(),
                                               "XDG_DATA_HOME=" + (out / "data").string()});
  };
  auto on_one = resize(one.path(), true);
  ASSERT_EQ(on_one.exit_code, 0) << on_one.out << on_one.err;
  auto on_all = resize(all.path(), false);
  ASSERT_EQ(on_all.exit_code, 0) << on_all.out << on_all.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = slurp(all.path() / c.name);
    EXPECT_TRUE(slurp(one.path() / c.name) == bytes) << "the files differ";
    auto resized = read_image(all.path() / c.name);
    ASSERT_EQ(resized.width, 1500u);
    ASSERT_EQ(resized.height, 1800u);
    // Equal files only show that both runs agree. The digest also catches a change that alters
    // both in the same way.
    EXPECT_EQ(pixel_digest(resized), c.pixels);
  }
}

// Provides the folder and the `connect()` used below to put rows in the catalogue that the
// commands then read.
class ResizeImportProcess : public testing_support::MigratedDb {};

// Products 1 to 3 belong to the import process and product 4 does not, so other.png must keep its
// width of 10. Product 3 has no link and must be passed over without failing the call. The width
// of 20 gives 100x200 a height of 40 and 50x50 a height of 20.
TEST_F(ResizeImportProcess, ResizesEachProductsDesignAndNothingElse) {
  write_flat(dir_.path() / "one.png", 100, 200);
  write_flat(dir_.path() / "two.png", 50, 50);
  write_flat(dir_.path() / "other.png", 10, 10);
  auto c = connect();
  ASSERT_TRUE(c.exec("INSERT INTO products (id, title, link) VALUES (1, 'One', '" +
                     (dir_.path() / "one.png").string() + "'), (2, 'Two', '" +
                     (dir_.path() / "two.png").string() + "'), (3, 'No link', NULL), " +
                     "(4, 'Other', '" + (dir_.path() / "other.png").string() + "');" +
                     "INSERT INTO import_processes (id, note, import_path) VALUES (1, 'F', '/f');" +
                     "INSERT INTO product_import_processes (import_process_id, product_id) " +
                     "VALUES (1, 1), (1, 2), (1, 3);"));
  auto answer = call("start_resize_images_by_import_process_id",
                     {{"import_process_id", 1}, {"max_width", 20}});
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_EQ(read_image(dir_.path() / "one.png").height, 40u);
  EXPECT_EQ(read_image(dir_.path() / "two.png").height, 20u);
  EXPECT_EQ(read_image(dir_.path() / "other.png").width, 10u);
  // An import process that does not exist counts as one with no designs: the call resolves with
  // null.
  for (int missing : {0, 99}) {
    auto none = call("start_resize_images_by_import_process_id",
                     {{"import_process_id", missing}, {"max_width", 20}});
    EXPECT_TRUE(none.resolved && none.value.is_null()) << none.error();
  }
}

// Both commands must apply the same range, 1 to 16384, with the same text, before they touch a
// file. 0 and 16385 lie just outside it, and the largest 32-bit value would show a limit that
// overflowed.
TEST_F(ResizeImportProcess, AWidthOutsideTheRangeIsRefusedBeforeAnythingIsWritten) {
  TempDir in, out;
  auto design = in.path() / "wide.png";
  write_flat(design, 100, 1);
  const std::string before = slurp(design);
  auto c = connect();
  ASSERT_TRUE(c.exec(
      "INSERT INTO products (id, title, link) VALUES (1, 'Wide', '" + design.string() + "');" +
      "INSERT INTO import_processes (id, note, import_path) VALUES (1, 'F', '/f');" +
      "INSERT INTO product_import_processes (import_process_id, product_id) " + "VALUES (1, 1);"));
  for (uint32_t width : {0u, 16385u, 1u << 15, UINT32_MAX}) {
    SCOPED_TRACE(width);
    const std::string refusal =
        "Refused to resize: max_width must be a whole number from 1 to "
        "16384, not " +
        std::to_string(width);
    // One capture spans both calls, so the expected text is the refusal twice: each call also
    // writes its own to standard error.
    testing::internal::CaptureStderr();
    auto into_folder = resize_folder(in.path(), out.path(), width);
    auto in_place = call("start_resize_images_by_import_process_id",
                         {{"import_process_id", 1}, {"max_width", width}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(into_folder.resolved);
    EXPECT_EQ(into_folder.error(), refusal);
    EXPECT_FALSE(in_place.resolved);
    EXPECT_EQ(in_place.error(), refusal);
    EXPECT_EQ(err, refusal + "\n" + refusal + "\n");
    EXPECT_TRUE(fs::is_empty(out.path()));
    EXPECT_EQ(slurp(design), before);
  }
  // Both ends of the range are widths like any other.
  auto widest = resize_folder(in.path(), out.path(), 16384);
  ASSERT_TRUE(widest.resolved) << widest.error();
  EXPECT_EQ(read_image(out.path() / "wide.png").width, 16384u);
  // A square image is needed for width 1, since 100x1 would come out with a height of zero and
  // fail for that reason.
  TempDir dot;
  write_flat(dot.path() / "dot.png", 3, 3);
  auto narrowest = resize_folder(dot.path(), out.path(), 1);
  ASSERT_TRUE(narrowest.resolved) << narrowest.error();
  EXPECT_EQ(read_image(out.path() / "dot.png").width, 1u);
}

// --- duplicate removal ------------------------------------------------------------------

// The files of `folder` in the file system's listing order.
std::vector<fs::path> listing(const fs::path& folder) {
  // Left unsorted on purpose. Duplicate removal keeps the copy that the listing gives first, so
  // the tests have to see the same order.
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(folder)) paths.push_back(entry.path());
  return paths;
}

// Whichever of the two is listed first is the one kept, so the other is returned. It also works
// after a removal: only the kept file is then listed, and the answer is still the one that is
// gone. If neither is listed the path is empty.
fs::path later_of(const fs::path& folder, const fs::path& a, const fs::path& b) {
  for (const auto& p : listing(folder))
    if (p == a || p == b) return p == a ? b : a;
  return {};
}

// Copies are found by content whatever their extension, and two empty files count as equal. The
// copy in the subfolder and the link to b.png would match if they were followed, and both must
// stay.
TEST(RemoveDuplicateFiles, RemovesLaterCopiesOnlyInTheFolderItself) {
  TempDir dir;
  const auto& d = dir.path();
  write_flat(d / "a.png", 4, 4, 10);
  fs::copy_file(d / "a.png", d / "copy of a.jpg");
  write_flat(d / "b.png", 4, 4, 20);
  put(d / "empty1", "");
  put(d / "empty2", "");
  fs::create_directory(d / "sub");
  fs::copy_file(d / "a.png", d / "sub" / "a.png");
  fs::create_symlink(d / "b.png", d / "link to b");

  auto gone_copy = later_of(d, d / "a.png", d / "copy of a.jpg");
  auto gone_empty = later_of(d, d / "empty1", d / "empty2");
  testing::internal::CaptureStdout();
  auto answer = call("remove_duplicate_files", {{"input_folder", d.string()}});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_TRUE(answer.value.is_null());

  EXPECT_NE(out.find("Removed duplicate file: \"" + gone_copy.string() + "\"\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Removed duplicate file: \"" + gone_empty.string() + "\"\n"),
            std::string::npos)
      << out;
  // Exactly two lines means that nothing else was reported as removed.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_FALSE(fs::exists(gone_copy));
  EXPECT_FALSE(fs::exists(gone_empty));
  EXPECT_EQ(names_in(d).size(), 5u);  // a kept copy, b.png, an empty file, sub, the link
  EXPECT_TRUE(fs::exists(d / "sub" / "a.png"));
  EXPECT_TRUE(fs::exists(d / "b.png"));
  EXPECT_TRUE(fs::is_symlink(d / "link to b"));

  // A second run finds nothing left to do and prints nothing.
  testing::internal::CaptureStdout();
  auto again = call("remove_duplicate_files", {{"input_folder", d.string()}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(again.resolved) << again.error();
}

TEST(RemoveDuplicateFiles, PrintsPathsQuotedAndFailsOnAMissingFolder) {
  TempDir dir;
  put(dir.path() / "x", "same");
  // A name with a quote, a backslash and a tab, so that the printed path has to be escaped to stay
  // on one line and be readable without doubt.
  put(dir.path() / "say \"hi\"\\\t", "same");
  testing::internal::CaptureStdout();
  auto answer = call("remove_duplicate_files", {{"input_folder", dir.path().string()}});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer.resolved) << answer.error();
  // Asked after the removal: only the kept file is still listed, so this returns the one that
  // went.
  auto gone = later_of(dir.path(), dir.path() / "x", dir.path() / "say \"hi\"\\\t");
  EXPECT_EQ(out, "Removed duplicate file: " + kestrune::quoted(gone.string()) + "\n");

  auto missing = call("remove_duplicate_files", {{"input_folder", (dir.path() / "no").string()}});
  EXPECT_FALSE(missing.resolved);
  EXPECT_TRUE(missing.error().starts_with("Failed to read directory: ")) << missing.error();
}

// Files that differ only past their first 64 KiB, or share only a size or a beginning, are not
// copies; the copies found are exactly those of equal whole content, the earlier one kept.
TEST(RemoveDuplicateFiles, RemovesExactlyTheFilesEqualInWholeToAnEarlierOne) {
  TempDir dir;
  const auto& d = dir.path();
  // As long as the beginning that several files share, so these differ only in what comes after
  // it.
  const std::string head(64 * 1024, 'h');
  std::map<std::string, std::string> files = {
      {"big", head + "tail-1"},
      {"big copy", head + "tail-1"},
      {"big other", head + "tail-2"},  // same size and beginning, other end
      {"big longer", head + "tail-10"},
      {"head only", head},
      {"head copy", head},
      {"small", "abc"},
      {"small same size", "abd"},
      {"small copy", "abc"},
      {"empty", ""},
      {"pair one", head + "pair-one"},  // alone in their size, differ in the last bytes
      {"pair two", head + "pair-two"},
      {"short one", "pq12"},
      {"short two", "pq13"},
  };
  // More files of one size and beginning than are compared one with another: three contents.
  for (char k = '0'; k <= '9'; ++k)
    files[std::string("many ") + k] = head + "many-" + char('a' + (k - '0') % 3);
  // "big", "big copy", "big other" and the ten "many" files all have 65542 bytes and the same
  // first 64 KiB, so only their last bytes tell them apart.
  for (const auto& [name, bytes] : files) put(d / name, bytes);
  // Taken once all the files exist and before the call, since it decides which file of each
  // content is the earlier one.
  auto before = listing(d);

  testing::internal::CaptureStdout();
  auto answer = call("remove_duplicate_files", {{"input_folder", d.string()}});
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer.resolved) << answer.error();

  // Works out the result independently: walking the listing, the first file with a given content
  // stays and later ones go.
  std::set<std::string> expected;
  std::set<std::string> seen;
  for (const auto& path : before) {
    if (!seen.insert(files.at(path.filename().string())).second) continue;
    expected.insert(path.filename().string());
  }
  std::set<std::string> left;
  for (const auto& path : listing(d)) left.insert(path.filename().string());
  EXPECT_EQ(left, expected);
  // One copy each of big, head and small goes, and of the ten "many" files with three contents
  // seven go: 3 + 7 = 10. This guards against an expectation that is itself wrong.
  EXPECT_EQ(left.size(), files.size() - 10);
}

// A copy rewritten after it was hashed is not the duplicate any more: it stays, with its new
// content, and one line on standard error names it.
TEST(RemoveDuplicateFiles, LeavesAFileRewrittenAfterItWasHashed) {
  TempDir dir;
  put(dir.path() / "one", "same");
  put(dir.path() / "two", "same");
  auto later = later_of(dir.path(), dir.path() / "one", dir.path() / "two");
  // The hook is given each copy just before it would be removed. Rewriting the file at that moment
  // stands for another program saving it between the reading and the removal.
  imaging::find_and_remove_duplicate_design::set_before_removal_hook(
      [](const fs::path& path) { put(path, "new content"); });
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto answer = call("remove_duplicate_files", {{"input_folder", dir.path().string()}});
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  // The hook is global and would act on later tests, so it is cleared before the first check that
  // can end this one.
  imaging::find_and_remove_duplicate_design::set_before_removal_hook({});
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "Not removed, changed since it was hashed: " + kestrune::quoted(later.string()) + "\n");
  EXPECT_EQ(slurp(later), "new content");
}

// The file kept, or the copy, changed between the reading and the removal: both stay, and the
// line on standard error names the copy that was not removed. The copy rewritten with its
// modification time put back has the size and the times it was read with.
TEST(RemoveDuplicateFiles, NeverRemovesACopyWhoseTwinChangedAfterReading) {
  // Each `change` is made once, at the moment the first copy is about to go. Removing a copy whose
  // twin has changed or gone would destroy the last file with that content.
  struct Case {
    const char* what;
    int copies;  // of the same content: a pair is compared directly, three or more hashed
    bool kept_gone;
    std::function<void(const fs::path& kept, const fs::path& copy)> change;
  } cases[] = {
      {"kept rewritten", 1, false, [](auto& kept, auto&) { put(kept, "other content"); }},
      {"kept rewritten, three of them", 2, false,
       [](auto& kept, auto&) { put(kept, "other content"); }},
      {"kept removed", 1, true, [](auto& kept, auto&) { fs::remove(kept); }},
      {"kept removed, three of them", 2, true, [](auto& kept, auto&) { fs::remove(kept); }},
      {"copy rewritten, modification time put back", 1, false,
       [](auto&, auto& copy) {
         struct stat before {};
         ASSERT_EQ(::stat(copy.c_str(), &before), 0);
         // 13 bytes like the text it replaces, so the size does not give the change away.
         put(copy, "SAME CONTENT!");
         // Puts back the access and modification times. The system moves the change time forward
         // on its own and offers no call to set it.
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<fs::path> twins;
    // One more file than `copies`, since one of them is the file kept.
    for (int k = 0; k <= c.copies; ++k) {
      twins.push_back(dir.path() / ("twin " + std::to_string(k)));
      put(twins.back(), "same content!");
    }
    put(dir.path() / "unrelated", "other bytes");
    auto order = listing(dir.path());
    // The unrelated file could be listed first, and it must not be taken for the kept one.
    std::erase_if(order, [](const fs::path& p) { return p.filename() == "unrelated"; });
    const fs::path kept = order.front();
    std::set<fs::path> offered;
    // Only the first offer triggers the change; later copies are offered with the kept file
    // already altered. The lambda refers to locals of this round, so the hook is cleared before
    // they go out of scope.
    imaging::find_and_remove_duplicate_design::set_before_removal_hook([&](const fs::path& copy) {
      if (offered.insert(copy).second && offered.size() == 1) c.change(kept, copy);
    });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto answer = call("remove_duplicate_files", {{"input_folder", dir.path().string()}});
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    imaging::find_and_remove_duplicate_design::set_before_removal_hook({});
    ASSERT_TRUE(answer.resolved) << answer.error();

    EXPECT_EQ(out, "");
    std::string expected_err;
    // Starts at 1 because the kept file is never named. With three twins both copies are reported,
    // in listing order.
    for (size_t k = 1; k < order.size(); ++k) {
      expected_err +=
          "Not removed, changed since it was hashed: " + kestrune::quoted(order[k].string()) + "\n";
      EXPECT_TRUE(fs::exists(order[k])) << order[k];
    }
    EXPECT_EQ(err, expected_err);
    EXPECT_EQ(fs::exists(kept), !c.kept_gone);
    EXPECT_TRUE(fs::exists(dir.path() / "unrelated"));
  }
}

TEST(QuotedText, EscapesQuotesBackslashesAndControlCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/x/copy.png", R"("/x/copy.png")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"t\tn\nr\r", R"("t\tn\nr\r")"},
      {std::string("e\x1bz\x7f"
                   "0\0",
                   6),
       R"("e\u{1b}z\u{7f}0\u{0}")"},
      {"grüße", "\"grüße\""},
  };
  for (const auto& c : cases) EXPECT_EQ(kestrune::quoted(c.in), c.out) << c.in;
}

// --- dominant colours -------------------------------------------------------------------

std::string colour_report(const fs::path& path, testing_support::Answered* answer = nullptr) {
  testing::internal::CaptureStdout();
  auto result = call("extract_dominant_color", {{"image_path", path.string()}});
  std::string out = testing::internal::GetCapturedStdout();
  // A caller that passes `answer` expects a failure and checks it itself; without one, the command
  // has to resolve.
  if (answer)
    *answer = result;
  else
    EXPECT_TRUE(result.resolved) << result.error();
  return out;
}

// Each swatch is printed with its colour, the first pixel that has it in reading order, and its
// number of pixels, the largest first.
TEST(ExtractDominantColor, PrintsSwatchesByPopulation) {
  TempDir dir;
  auto flat = dir.path() / "red.png";
  write_image(flat,
              make_pixels({6, 5, 3}, [](auto, auto, uint32_t b) { return b == 0 ? 255u : 0u; }));
  EXPECT_EQ(colour_report(flat),
            "Extracted 1 swatches\nColor: #FF0000\nPosition: (0, 0)\nPopulation: 30\n");

  // 3 of 10 columns green, the rest white, a transparent first row that does not count.
  auto two = dir.path() / "two.png";
  write_image(two, make_pixels({10, 4, 4}, [](uint32_t x, uint32_t y, uint32_t b) {
                if (b == 3) return y == 0 ? 0u : 255u;
                // From column 7 on only the green band is set. With the first of four rows
                // transparent, white counts 7 * 3 = 21 and green 3 * 3 = 9, and both are first met
                // in row 1.
                return x >= 7 && b != 1 ? 0u : 255u;
              }));
  EXPECT_EQ(colour_report(two),
            "Extracted 2 swatches\n"
            "Color: #FFFFFF\nPosition: (0, 1)\nPopulation: 21\n"
            "Color: #00FF00\nPosition: (7, 1)\nPopulation: 9\n");

  auto clear = dir.path() / "clear.png";
  // Grey with alpha, all zero: no visible pixel is left to count, and the command still resolves
  // with a report of 0 swatches.
  write_image(clear, make_pixels({3, 3, 2}, [](auto, auto, auto) { return 0u; }));
  EXPECT_EQ(colour_report(clear), "Extracted 0 swatches\n");
}

// All eight colours are counted in the first line of the report, but only the five most frequent
// are described.
TEST(ExtractDominantColor, ShowsFiveOfManySwatchesAndFailsOnAMissingFile) {
  TempDir dir;
  auto many = dir.path() / "many.png";
  // Eight distinct colours in stripes of falling width.
  write_image(many, make_pixels({36, 2, 3}, [](uint32_t x, auto, uint32_t b) {
                // The stripes are 8, 7, 6 and so on down to 1 column wide, 36 in all. Two rows
                // double the counts, so the first two are 16 and 14, and no two colours tie.
                uint32_t stripe = x < 8    ? 0
                                  : x < 15 ? 1
                                  : x < 21 ? 2
                                  : x < 26 ? 3
                                  : x < 30 ? 4
                                  : x < 33 ? 5
                                  : x < 35 ? 6
                                           : 7;
                // The bits of the stripe's number switch red, green and blue on: stripe 0 is black
                // and stripe 1 pure red.
                return ((stripe >> b) & 1) ? 255u : 0u;
              }));
  std::string out = colour_report(many);
  EXPECT_TRUE(
      out.starts_with("Extracted 8 swatches\nColor: #000000\nPosition: (0, 0)\n"
                      "Population: 16\nColor: #FF0000\nPosition: (8, 0)\nPopulation: 14\n"))
      << out;
  // One heading and three lines for each of five swatches: 16 lines.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 5 * 3) << out;

  testing_support::Answered answer;
  EXPECT_EQ(colour_report(dir.path() / "none.png", &answer), "");
  EXPECT_FALSE(answer.resolved);
  EXPECT_FALSE(answer.error().empty());
}

// --- what opens as an image -------------------------------------------------------------

TEST(ImageInput, PngJpegWebpGifAndTiffOpenByContentWhateverTheirName) {
  TempDir in, out;
  auto art = make_pixels({16, 8, 3}, [](auto x, auto, auto b) { return x * 8 + b * 40; });
  // The library does not copy this memory, so `art` has to outlive `image`, which is released
  // below.
  VipsImage* image =
      vips_image_new_from_memory(art.data.get(), art.byte_count(), 16, 8, 3, VIPS_FORMAT_UCHAR);
  ASSERT_NE(image, nullptr);
  const std::vector<std::string> formats = {"png", "jpg", "webp", "gif", "tif"};
  for (const auto& format : formats) {
    // The library picks the format to write from the suffix, so each file is written under its
    // true one and then renamed, because the folder resize takes only .png names. The scratch
    // files are moved away, leaving the output folder empty for the resize.
    auto scratch = out.path() / ("scratch." + format);
    ASSERT_EQ(vips_image_write_to_file(image, scratch.c_str(), nullptr), 0) << vips_error_buffer();
    fs::rename(scratch, in.path() / (format + ".png"));
  }
  g_object_unref(image);
  testing::internal::CaptureStderr();
  auto answer = resize_folder(in.path(), out.path(), 8);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer.resolved) << answer.error();
  // A format that was not recognised would be reported here while the call still resolved.
  EXPECT_EQ(err, "");
  for (const auto& format : formats)
    EXPECT_EQ(read_image(out.path() / (format + ".png")).height, 4u);
}

// Content other image libraries read: an SVG that pulls a private file into the picture, a
// portable pixmap and a matrix text.
std::vector<std::pair<std::string, std::string>> foreign_images(const fs::path& private_file) {
  // All three carry .png names, so that the folder resize picks them up and has to judge them by
  // content.
  return {{"svg.png",
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><image href=\"" +
               private_file.string() + "\" width=\"40\" height=\"40\"/></svg>"},
          {"ppm.png", "P3\n1 1\n255\n255 0 0\n"},
          {"matrix.png", "2 2\n1 2\n3 4\n"}};
}

// Formats that the underlying library may be able to read are still refused by the commands. The
// private image sits in a subfolder, which the folder resize does not enter, so it can only be
// reached through the SVG.
TEST(ImageInput, OtherFormatsAreNotKnownImageFormats) {
  TempDir dir, out;
  auto private_file = dir.path() / "private" / "secret.png";
  fs::create_directory(private_file.parent_path());
  write_flat(private_file, 40, 40, 200);
  for (const auto& [name, bytes] : foreign_images(private_file)) {
    SCOPED_TRACE(name);
    auto path = dir.path() / name;
    put(path, bytes);
    testing::internal::CaptureStderr();
    auto resized = call("start_resize_images_by_local_link", {{"local_link", path.string()}});
    auto copied = resize_folder(dir.path(), out.path(), 8);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(resized.resolved && copied.resolved) << resized.error() << copied.error();
    EXPECT_NE(err.find("Error processing image " + path.string() + ": not a known image format"),
              std::string::npos)
        << err;
    // The in-place resize must leave the file's bytes alone, and the folder resize must not write
    // an output for it.
    EXPECT_EQ(slurp(path), bytes);
    EXPECT_FALSE(fs::exists(out.path() / name));
    // The same content is handled differently here: a resize reports it and resolves, while the
    // colour command has only this one file and rejects.
    testing_support::Answered report;
    EXPECT_EQ(colour_report(path, &report), "");
    EXPECT_FALSE(report.resolved);
    EXPECT_NE(report.error().find("not a known image format"), std::string::npos) << report.error();
    // Leaves the folder to the next format alone, so each message belongs to the file under test.
    fs::remove(path);
  }
}

// Opening a FIFO for reading waits for a writer, and reading /dev/zero never ends. The file's type
// must therefore be checked before its content, and the limit of 10 seconds turns a hang into a
// failure.
TEST(ImageInput, SpecialFilesAreRefusedAtOnce) {
  TempDir dir;
  auto fifo = dir.path() / "fifo.png", zero = dir.path() / "zero.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Reached through a link, so the check has to look at what the link points to and not at the
  // link itself.
  fs::create_symlink("/dev/zero", zero);
  for (const auto& path : {fifo, zero}) {
    SCOPED_TRACE(path.filename());
    testing::internal::CaptureStderr();
    auto resized = call("start_resize_images_by_local_link", {{"local_link", path.string()}},
                        std::chrono::seconds(10));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(resized.resolved) << resized.error();
    EXPECT_EQ(err, "Error processing image " + path.string() + ": not a regular file\n");
    testing_support::Answered report;
    testing::internal::CaptureStdout();
    report =
        call("extract_dominant_color", {{"image_path", path.string()}}, std::chrono::seconds(10));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(report.resolved);
    EXPECT_NE(report.error().find("not a regular file"), std::string::npos) << report.error();
  }
  // The in-place resize must not have replaced the FIFO with an ordinary file.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

}  // namespace
