// Resizing, duplicate removal and the colour report, through the commands and the files they
// leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/text.hpp"
#include "helpers/image_core.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

namespace {

namespace fs = std::filesystem;
using helpers::image_core::Pixels;
using testing_support::call;
using testing_support::TempDir;

// A test image: `sample(x, y, band)` gives each sample.
struct Shape {
  uint32_t width, height, bands;
  bool sixteen_bit = false;
};

Pixels make_pixels(Shape shape,
                   const std::function<unsigned(uint32_t, uint32_t, uint32_t)>& sample) {
  Pixels like;
  like.bands = shape.bands;
  like.sixteen_bit = shape.sixteen_bit;
  like.has_alpha = shape.bands == 2 || shape.bands == 4;
  like.interpretation =
      shape.bands >= 3 ? (shape.sixteen_bit ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB)
                       : (shape.sixteen_bit ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W);
  auto pixels = helpers::image_core::allocate_like(like, shape.width, shape.height);
  EXPECT_TRUE(pixels) << pixels.error();
  for (uint32_t y = 0; y < shape.height; ++y)
    for (uint32_t x = 0; x < shape.width; ++x)
      for (uint32_t b = 0; b < shape.bands; ++b) {
        size_t i = (size_t{y} * shape.width + x) * shape.bands + b;
        if (shape.sixteen_bit)
          reinterpret_cast<uint16_t*>(pixels->data.get())[i] =
              static_cast<uint16_t>(sample(x, y, b));
        else
          pixels->data.get()[i] = static_cast<unsigned char>(sample(x, y, b));
      }
  return std::move(pixels).value();
}

void write_image(const fs::path& path, const Pixels& pixels) {
  auto written = helpers::image_core::write_png(path, pixels);
  ASSERT_TRUE(written) << written.error();
}

void write_flat(const fs::path& path, uint32_t width, uint32_t height, unsigned grey = 128) {
  write_image(path, make_pixels({width, height, 1}, [&](auto, auto, auto) { return grey; }));
}

Pixels read_image(const fs::path& path) {
  auto decoded = helpers::image_core::decode(path);
  EXPECT_TRUE(decoded) << path << ": " << decoded.error();
  return decoded ? std::move(decoded).value() : Pixels{};
}

unsigned sample_at(const Pixels& p, uint32_t x, uint32_t y, uint32_t band) {
  size_t i = (size_t{y} * p.width + x) * p.bands + band;
  return p.sixteen_bit ? reinterpret_cast<const uint16_t*>(p.data.get())[i] : p.data.get()[i];
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

uint32_t crc32_of(const std::string& bytes) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims `width` x `height` pixels (its data is that of a 1x1 image).
std::string png_claiming(uint32_t width, uint32_t height, const fs::path& scratch) {
  write_flat(scratch, 1, 1);
  std::string png = slurp(scratch);
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  png.replace(16, 8, be(width) + be(height));
  png.replace(29, 4, be(crc32_of(png.substr(12, 17))));
  return png;
}

// --- resizing ---------------------------------------------------------------------------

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
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"design.png"});
}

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
    TempDir in, out;
    write_image(in.path() / "a.png", make_pixels(c.shape, [](auto x, auto y, auto b) {
                  return (x * 7 + y * 3 + b * 50) % 200 + 20;
                }));
    auto answer = call("start_resize_images", {{"input_folder", in.path().string()},
                                               {"output_folder", out.path().string()},
                                               {"max_width", c.max_width}});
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
  fs::create_directory(in.path() / "sub.png");
  write_flat(in.path() / "sub.png" / "d.png", 8, 4);
  put(in.path() / "broken.png", "not an image");
  write_image(in.path() / "truncated.png",
              make_pixels({64, 64, 1}, [](auto x, auto y, auto) { return x * y % 251; }));
  auto whole = slurp(in.path() / "truncated.png");
  put(in.path() / "truncated.png", whole.substr(0, whole.size() / 2));
  put(in.path() / "huge.png", png_claiming(1u << 15, 1u << 14, out.path() / "scratch.png"));
  fs::remove(out.path() / "scratch.png");

  testing::internal::CaptureStderr();
  auto answer = call("start_resize_images", {{"input_folder", in.path().string()},
                                             {"output_folder", out.path().string()},
                                             {"max_width", 16}});
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"a.png", "z.png"}));
  EXPECT_EQ(read_image(out.path() / "a.png").height, 8u);
  EXPECT_EQ(read_image(out.path() / "z.png").height, 16u);
  for (const char* bad : {"broken.png", "truncated.png", "huge.png"})
    EXPECT_NE(err.find("Error processing image " + (in.path() / bad).string() + ": "),
              std::string::npos)
        << bad << " in " << err;
}

TEST(ResizeImages, FailuresAnswerErrors) {
  TempDir in, out;
  write_flat(in.path() / "a.png", 2, 1);
  auto run = [&](const fs::path& input, const fs::path& output, uint32_t width) {
    return call("start_resize_images", {{"input_folder", input.string()},
                                        {"output_folder", output.string()},
                                        {"max_width", width}});
  };
  struct Case {
    const char* what;
    testing_support::Answered answer;
    const char* starts;
  } cases[] = {
      {"missing input folder", run(in.path() / "none", out.path(), 10),
       "Failed to read input folder: "},
      {"missing output folder", run(in.path(), out.path() / "none", 10),
       "Failed to save resized image: "},
      {"zero width", run(in.path(), out.path(), 0), "Failed to save resized image: "},
      {"zero height", run(in.path(), out.path(), 1), "Failed to save resized image: "},
      {"over the pixel limit", run(in.path(), out.path(), 1u << 15),
       "Failed to save resized image: "},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.answer.resolved) << c.what;
    EXPECT_TRUE(c.answer.error().starts_with(c.starts)) << c.what << ": " << c.answer.error();
  }
  EXPECT_TRUE(fs::is_empty(out.path()));
  auto negative = call("start_resize_images", {{"input_folder", in.path().string()},
                                               {"output_folder", out.path().string()},
                                               {"max_width", -1}});
  EXPECT_FALSE(negative.resolved);
}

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
  EXPECT_EQ(slurp(real).substr(1, 3), "PNG");
  auto resized = read_image(real);
  EXPECT_EQ(resized.width, 4500u);
  EXPECT_EQ(resized.height, 2250u);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0604));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.png", "real.jpg"}));
}

TEST(ResizeImages, TruncatedFileInPlaceIsReportedAndLeftAlone) {
  TempDir dir;
  auto path = dir.path() / "a.png";
  write_flat(path, 64, 64);
  std::string whole = slurp(path);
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
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                      (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    if (png.compare(at + 4, 4, "IDAT") == 0) stream += png.substr(at + 8, length);
    at += 12 + length;
  }
  size_t row = size_t{p.width} * p.bands * (p.sixteen_bit ? 2 : 1) + 1;
  std::string raw(row * p.height, '\0');
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
            Z_OK);
  std::vector<int> filters;
  for (size_t y = 0; y < p.height; ++y) filters.push_back(raw[y * row]);
  return filters;
}

TEST(PngWriter, EveryLayoutAndDepthDecodesToTheSamePixelsUnderEveryRowFilter) {
  // Rows of several kinds, so that each of the five filters wins somewhere: noise, left-to-right
  // ramps, copies of the row above, planes and a smooth bowl. Wide and tall enough for several
  // compression bands, and widths that are no multiple of any vector width.
  auto sample = [](uint32_t x, uint32_t y, uint32_t b) -> unsigned {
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
  std::set<int> seen;
  for (Shape shape : {Shape{1531, 900, 1}, Shape{997, 230, 2}, Shape{411, 310, 3},
                      Shape{353, 290, 4}, Shape{1201, 130, 1, true}, Shape{263, 170, 2, true},
                      Shape{487, 180, 3, true}, Shape{377, 420, 4, true}}) {
    SCOPED_TRACE(std::to_string(shape.bands) + " bands" + (shape.sixteen_bit ? " 16-bit" : ""));
    unsigned mask = shape.sixteen_bit ? 0xffff : 0xff;
    auto pixels = make_pixels(shape, [&](auto x, auto y, auto b) {
      unsigned v = sample(x, y, b);
      return (shape.sixteen_bit ? v * 257 + (v >> 3) : v) & mask;
    });
    auto path = dir.path() / "round-trip.png";
    write_image(path, pixels);
    auto back = read_image(path);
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
  auto shrunk = call("start_resize_images", {{"input_folder", dir.path().string()},
                                             {"output_folder", small.path().string()},
                                             {"max_width", 9}});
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
  auto at = [&](double input_x) { return int(sample_at(row, uint32_t(input_x * 281.25), 0, 0)); };
  EXPECT_GT(at(9.0), 192);   // first lobe: overshoot
  EXPECT_LT(at(10.0), 192);  // second lobe: undershoot
  EXPECT_LT(at(7.0), 64);    // mirror
  EXPECT_GT(at(6.0), 64);
  EXPECT_NEAR(at(12.5), 192, 1);
  EXPECT_NEAR(at(3.5), 64, 1);
}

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
    if (sample_at(out, x, 1, 3) == 0) continue;
    ASSERT_EQ(sample_at(out, x, 1, 0), 0u) << "red at x=" << x;
    ASSERT_EQ(sample_at(out, x, 1, 2), 255u) << "blue at x=" << x;
  }
}

class ResizeImportProcess : public testing_support::MigratedDb {};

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
  for (int missing : {0, 99}) {
    auto none = call("start_resize_images_by_import_process_id",
                     {{"import_process_id", missing}, {"max_width", 20}});
    EXPECT_TRUE(none.resolved && none.value.is_null()) << none.error();
  }
}

// --- duplicate removal ------------------------------------------------------------------

// The files of `folder` in the file system's listing order.
std::vector<fs::path> listing(const fs::path& folder) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(folder)) paths.push_back(entry.path());
  return paths;
}

fs::path later_of(const fs::path& folder, const fs::path& a, const fs::path& b) {
  for (const auto& p : listing(folder))
    if (p == a || p == b) return p == a ? b : a;
  return {};
}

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
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_FALSE(fs::exists(gone_copy));
  EXPECT_FALSE(fs::exists(gone_empty));
  EXPECT_EQ(names_in(d).size(), 5u);  // a kept copy, b.png, an empty file, sub, the link
  EXPECT_TRUE(fs::exists(d / "sub" / "a.png"));
  EXPECT_TRUE(fs::exists(d / "b.png"));
  EXPECT_TRUE(fs::is_symlink(d / "link to b"));

  testing::internal::CaptureStdout();
  auto again = call("remove_duplicate_files", {{"input_folder", d.string()}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(again.resolved) << again.error();
}

TEST(RemoveDuplicateFiles, PrintsPathsQuotedAndFailsOnAMissingFolder) {
  TempDir dir;
  put(dir.path() / "x", "same");
  put(dir.path() / "say \"hi\"\\\t", "same");
  testing::internal::CaptureStdout();
  auto answer = call("remove_duplicate_files", {{"input_folder", dir.path().string()}});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer.resolved) << answer.error();
  auto gone = later_of(dir.path(), dir.path() / "x", dir.path() / "say \"hi\"\\\t");
  EXPECT_EQ(out, "Removed duplicate file: " + kestrune::quoted(gone.string()) + "\n");

  auto missing = call("remove_duplicate_files", {{"input_folder", (dir.path() / "no").string()}});
  EXPECT_FALSE(missing.resolved);
  EXPECT_TRUE(missing.error().starts_with("Failed to read directory: ")) << missing.error();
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
  if (answer)
    *answer = result;
  else
    EXPECT_TRUE(result.resolved) << result.error();
  return out;
}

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
                return x >= 7 && b != 1 ? 0u : 255u;
              }));
  EXPECT_EQ(colour_report(two),
            "Extracted 2 swatches\n"
            "Color: #FFFFFF\nPosition: (0, 1)\nPopulation: 21\n"
            "Color: #00FF00\nPosition: (7, 1)\nPopulation: 9\n");

  auto clear = dir.path() / "clear.png";
  write_image(clear, make_pixels({3, 3, 2}, [](auto, auto, auto) { return 0u; }));
  EXPECT_EQ(colour_report(clear), "Extracted 0 swatches\n");
}

TEST(ExtractDominantColor, ShowsFiveOfManySwatchesAndFailsOnAMissingFile) {
  TempDir dir;
  auto many = dir.path() / "many.png";
  // Eight distinct colours in stripes of falling width.
  write_image(many, make_pixels({36, 2, 3}, [](uint32_t x, auto, uint32_t b) {
                uint32_t stripe = x < 8    ? 0
                                  : x < 15 ? 1
                                  : x < 21 ? 2
                                  : x < 26 ? 3
                                  : x < 30 ? 4
                                  : x < 33 ? 5
                                  : x < 35 ? 6
                                           : 7;
                return ((stripe >> b) & 1) ? 255u : 0u;
              }));
  std::string out = colour_report(many);
  EXPECT_TRUE(
      out.starts_with("Extracted 8 swatches\nColor: #000000\nPosition: (0, 0)\n"
                      "Population: 16\nColor: #FF0000\nPosition: (8, 0)\nPopulation: 14\n"))
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 5 * 3) << out;

  testing_support::Answered answer;
  EXPECT_EQ(colour_report(dir.path() / "none.png", &answer), "");
  EXPECT_FALSE(answer.resolved);
  EXPECT_FALSE(answer.error().empty());
}

}  // namespace
