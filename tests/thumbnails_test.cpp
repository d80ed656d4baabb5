// Thumbnails of local images, asked for through the app origin's local-file path with a size,
// and the cache files they leave under the user's cache directory.
#include "shell/thumbnails.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/deleter.hpp"
#include "imaging/image_core.hpp"
#include "shell/assets.hpp"
#include "support/temp_db.hpp"

namespace fs = std::filesystem;
using namespace kestrune;
using testing_support::TempDir;

namespace {

using VipsHandle = kestrune::Unique<VipsImage, &g_object_unref>;

// A `width` x `height` image of two colours (left and right halves), written by the image
// library in the format its extension names, with the saver's `options` ("[compression=0]").
void write_design(const fs::path& path, int width, int height, std::array<uint8_t, 3> left,
                  std::array<uint8_t, 3> right, const std::string& options = "") {
  ASSERT_EQ(VIPS_INIT("kestrune-tests"), 0);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(size_t(y) * width + x) * 3 + c] = x < width / 2 ? left[c] : right[c];
  VipsHandle image(
      vips_image_new_from_memory(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR));
  ASSERT_TRUE(image);
  ASSERT_EQ(vips_image_write_to_file(image.get(), (path.string() + options).c_str(), nullptr), 0)
      << vips_error_buffer();
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string percent_encoded(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, char(c)) : std::string(hex);
  }
  return out;
}

shell::ServedFile ask(const fs::path& path, const std::string& query) {
  return shell::serve_app_path("/__file/" + percent_encoded(path.string()), false, query);
}

std::string header(const shell::ServedFile& file, const std::string& name) {
  for (const auto& [key, value] : file.headers)
    if (key == name) return value;
  return {};
}

// Width and height of an answered image, read back with the program's decoder.
std::pair<uint32_t, uint32_t> size_of(const std::string& image, const fs::path& scratch) {
  std::ofstream(scratch, std::ios::binary) << image;
  auto decoded = imaging::image_core::decode(scratch);
  EXPECT_TRUE(decoded) << decoded.error();
  return decoded ? std::pair{decoded->width, decoded->height} : std::pair{0u, 0u};
}

std::set<fs::path> cache_entries(const fs::path& dir) {
  std::set<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.insert(it->path());
  return entries;
}

// Each test gets its own cache directory through XDG_CACHE_HOME, as the programs read it.
class Thumbnails : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = std::getenv("XDG_CACHE_HOME");
    saved_ = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", (dir_.path() / "cache").c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_CACHE_HOME");
  }
  fs::path cache() const { return dir_.path() / "cache" / "kestrune" / "thumbnails"; }
  fs::path file(const std::string& name) const { return dir_.path() / name; }

  TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(Thumbnails, LargeImagesAnswerAThumbnailOfTheSizeAskedWithTheirOwnSize) {
  struct Case {
    std::string name;
    int width, height;
    std::string query;
    std::pair<uint32_t, uint32_t> expected;
  } cases[] = {
      {"portrait.png", 900, 1080, "size=72", {72, 86}},
      {"landscape.jpg", 1200, 400, "size=100", {300, 100}},
      {"square.webp", 640, 640, "size=36", {36, 36}},
      {"other keys.png", 900, 600, "v=2&size=150", {225, 150}},
  };
  for (const auto& c : cases) {
    write_design(file(c.name), c.width, c.height, {200, 30, 30}, {20, 40, 200});
    auto served = ask(file(c.name), c.query);
    ASSERT_EQ(served.status, 200) << c.name;
    EXPECT_EQ(served.mime, "image/png") << c.name;
    EXPECT_EQ(size_of(served.body, file("answer.bin")), c.expected) << c.name;
    EXPECT_EQ(header(served, "X-Source-Size"),
              std::to_string(c.width) + "x" + std::to_string(c.height))
        << c.name;
    EXPECT_EQ(header(served, "Content-Security-Policy"), "sandbox") << c.name;
    EXPECT_EQ(header(served, "X-Content-Type-Options"), "nosniff") << c.name;
  }
  EXPECT_EQ(cache_entries(cache()).size(), std::size(cases));
}

// A photo stored on its side with a tag that says so is shown upright, as the file itself is.
TEST_F(Thumbnails, APhotoTaggedAsTurnedIsShownUpright) {
  write_design(file("stored.jpg"), 1200, 400, {200, 30, 30}, {20, 40, 200});
  VipsImage* stored = vips_image_new_from_file(file("stored.jpg").c_str(), nullptr);
  ASSERT_TRUE(stored) << vips_error_buffer();
  VipsHandle image(stored);
  VipsImage* copied = nullptr;
  ASSERT_EQ(vips_copy(image.get(), &copied, nullptr), 0);
  VipsHandle tagged(copied);
  vips_image_set_int(tagged.get(), VIPS_META_ORIENTATION, 6);  // turned a quarter clockwise
  ASSERT_EQ(vips_image_write_to_file(tagged.get(), file("turned.jpg").c_str(), nullptr), 0)
      << vips_error_buffer();

  auto served = ask(file("turned.jpg"), "size=100");
  ASSERT_EQ(served.status, 200);
  EXPECT_EQ(size_of(served.body, file("answer.bin")), (std::pair<uint32_t, uint32_t>{100, 300}));
  std::ofstream(file("answer.bin"), std::ios::binary) << served.body;
  auto decoded = imaging::image_core::decode_rgba8(file("answer.bin"));
  ASSERT_TRUE(decoded) << decoded.error();
  // The stored left half (red) is the upper half once turned.
  const unsigned char* top = decoded->data.get() + (10 * 100 + 50) * 4;
  EXPECT_GT(top[0], 150);
  EXPECT_LT(top[2], 100);
}

// A thumbnail is worth making only of an image larger than asked, and only a size asked in
// whole pixels counts; anything else answers the file as it is, and caches nothing.
TEST_F(Thumbnails, SmallImagesAndOtherQueriesAnswerTheFileItself) {
  write_design(file("small.png"), 60, 50, {1, 2, 3}, {4, 5, 6});
  write_design(file("large.png"), 600, 500, {1, 2, 3}, {4, 5, 6});
  struct Case {
    std::string name, query;
  } cases[] = {
      {"small.png", "size=50"},    {"small.png", "size=400"}, {"large.png", ""},
      {"large.png", "size=0"},     {"large.png", "size=x1"},  {"large.png", "size=-5"},
      {"large.png", "size=99999"},
  };
  for (const auto& c : cases) {
    auto served = ask(file(c.name), c.query);
    ASSERT_EQ(served.status, 200) << c.name << "?" << c.query;
    EXPECT_EQ(served.body, read_all(file(c.name))) << c.name << "?" << c.query;
    EXPECT_EQ(header(served, "X-Source-Size"), "") << c.name << "?" << c.query;
  }
  EXPECT_TRUE(cache_entries(cache()).empty());

  // What may be served at all does not change with a size.
  std::ofstream(file("page.png")) << "<html><script>alert(1)</script></html>";
  fs::create_directory(file("folder.png"));
  for (const char* name : {"page.png", "folder.png", "missing.png"}) {
    auto served = ask(file(name), "size=36");
    EXPECT_EQ(served.status, 404) << name;
    EXPECT_EQ(header(served, "Content-Security-Policy"), "sandbox") << name;
  }
}

TEST_F(Thumbnails, AThumbnailIsMadeOnceAndAnsweredFromItsCacheFile) {
  write_design(file("design.png"), 800, 960, {250, 250, 250}, {10, 10, 10});
  auto first = ask(file("design.png"), "size=40");
  ASSERT_EQ(first.status, 200);
  auto entries = cache_entries(cache());
  ASSERT_EQ(entries.size(), 1u);
  const fs::path entry = *entries.begin();
  EXPECT_EQ(read_all(entry), first.body);

  // The cache file, not the design, answers the next request: one put in its place shows.
  write_design(file("stand-in.png"), 500, 600, {0, 200, 0}, {0, 200, 0});
  auto stand_in = ask(file("stand-in.png"), "size=40");
  auto stand_in_entries = cache_entries(cache());
  stand_in_entries.erase(entry);
  ASSERT_EQ(stand_in_entries.size(), 1u);
  fs::copy_file(*stand_in_entries.begin(), entry, fs::copy_options::overwrite_existing);
  auto again = ask(file("design.png"), "size=40");
  EXPECT_EQ(again.body, stand_in.body);
  EXPECT_EQ(header(again, "X-Source-Size"), "500x600");

  // Another size is another entry.
  auto larger = ask(file("design.png"), "size=80");
  EXPECT_EQ(size_of(larger.body, file("answer.bin")), (std::pair<uint32_t, uint32_t>{80, 96}));
  EXPECT_EQ(cache_entries(cache()).size(), 3u);
}

// Where a design meets its see-through surround, the thumbnail's edge keeps the design's colour
// and only its alpha falls: transparent pixels (black here) lend it no colour.
TEST_F(Thumbnails, TransparentSurroundsLendNoColourToTheEdge) {
  ASSERT_EQ(VIPS_INIT("kestrune-tests"), 0);
  const int width = 900, height = 1080, edge = 457;  // the edge runs through a block
  const std::array<uint8_t, 4> green = {30, 200, 60, 255};
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
  for (int y = 0; y < height; ++y)
    for (int x = edge; x < width; ++x)
      std::copy(green.begin(), green.end(), rgba.begin() + (size_t(y) * width + x) * 4);
  VipsHandle image(
      vips_image_new_from_memory(rgba.data(), rgba.size(), width, height, 4, VIPS_FORMAT_UCHAR));
  ASSERT_TRUE(image);
  ASSERT_EQ(vips_image_write_to_file(image.get(), file("badge.png").c_str(), nullptr), 0)
      << vips_error_buffer();

  auto served = ask(file("badge.png"), "size=72");
  ASSERT_EQ(served.status, 200);
  std::ofstream(file("answer.bin"), std::ios::binary) << served.body;
  auto decoded = kestrune::imaging::image_core::decode_rgba8(file("answer.bin"));
  ASSERT_TRUE(decoded) << decoded.error();
  ASSERT_EQ((std::pair{decoded->width, decoded->height}), (std::pair<uint32_t, uint32_t>{72, 86}));
  int partly_seen = 0;
  for (size_t at = 0; at < decoded->sample_count(); at += 4) {
    const unsigned char* pixel = decoded->data.get() + at;
    if (pixel[3] == 0) continue;
    partly_seen += pixel[3] < 255;
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(pixel[c], green[c], 1) << "pixel " << at / 4;
  }
  EXPECT_GT(partly_seen, 0);
}

TEST_F(Thumbnails, AChangedDesignGetsANewThumbnail) {
  const fs::path design = file("design.png");
  write_design(design, 800, 960, {250, 0, 0}, {250, 0, 0});
  auto before = ask(design, "size=40");
  ASSERT_EQ(before.status, 200);
  auto old_entries = cache_entries(cache());
  // Whatever keeps an answer asks again, and the answer's tag stays while the file does.
  EXPECT_EQ(header(before, "Cache-Control"), "no-cache");
  EXPECT_FALSE(header(before, "ETag").empty());
  EXPECT_EQ(header(ask(design, "size=40"), "ETag"), header(before, "ETag"));

  struct Change {
    std::string what;
    int width, height;
    std::array<uint8_t, 3> colour;
    bool keep_time;
    bool in_place;
  } changes[] = {
      {"larger", 1000, 960, {0, 0, 250}, false, false},
      // Another file put in its place with the old one's modification time: a copy that keeps
      // its times (or one written within the clock's resolution) is still a new design.
      {"replaced, old time", 1000, 960, {0, 250, 0}, true, false},
      // What cp -p and touch -r leave: the same file written over at the same size, its
      // modification time put back.
      {"written over at its size, old time", 1000, 960, {250, 250, 0}, true, true},
  };
  for (const auto& change : changes) {
    struct stat old_info {};
    ASSERT_EQ(::stat(design.c_str(), &old_info), 0);
    // Stored uncompressed, so that every design of one size takes the same bytes.
    write_design(file("next.png"), change.width, change.height, change.colour, change.colour,
                 "[compression=0]");
    if (change.in_place) {
      ASSERT_EQ(fs::file_size(file("next.png")), fs::file_size(design)) << change.what;
      std::ofstream(design, std::ios::binary | std::ios::trunc) << read_all(file("next.png"));
    } else {
      fs::rename(file("next.png"), design);
    }
    if (change.keep_time) {
      const struct timespec times[2] = {old_info.st_atim, old_info.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, design.c_str(), times, 0), 0);
      // The change time moves on with the clock's ticks: setting the times again until it has
      // left the old one behind stands for a write that came a tick later.
      struct stat now {};
      for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
           ::stat(design.c_str(), &now) == 0 && now.st_ctim.tv_sec == old_info.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == old_info.st_ctim.tv_nsec &&
           std::chrono::steady_clock::now() < until;)
        ASSERT_EQ(::utimensat(AT_FDCWD, design.c_str(), times, 0), 0);
      ASSERT_EQ(now.st_size, old_info.st_size) << change.what;
      ASSERT_EQ(now.st_mtim.tv_nsec, old_info.st_mtim.tv_nsec) << change.what;
    }
    auto after = ask(design, "size=40");
    ASSERT_EQ(after.status, 200) << change.what;
    EXPECT_NE(after.body, before.body) << change.what;
    EXPECT_NE(header(after, "ETag"), header(before, "ETag")) << change.what;
    std::ofstream(file("answer.bin"), std::ios::binary) << after.body;
    auto decoded = imaging::image_core::decode_rgba8(file("answer.bin"));
    ASSERT_TRUE(decoded) << decoded.error();
    const unsigned char* first = decoded->data.get();
    EXPECT_EQ((std::array<int, 3>{first[0], first[1], first[2]}),
              (std::array<int, 3>{change.colour[0], change.colour[1], change.colour[2]}))
        << change.what;
    EXPECT_EQ(header(after, "X-Source-Size"),
              std::to_string(change.width) + "x" + std::to_string(change.height))
        << change.what;
    auto entries = cache_entries(cache());
    EXPECT_EQ(entries.size(), old_entries.size() + 1) << change.what;
    old_entries = entries;
    before = after;
  }
}

// Whatever else lies under an entry's name is not answered, and the request neither waits on
// it nor reads it through: the design's own thumbnail is made again and kept in its place.
TEST_F(Thumbnails, OnlyThisUsersOwnBoundedCacheFilesAreAnswered) {
  write_design(file("design.png"), 800, 960, {250, 250, 250}, {10, 10, 10});
  const auto own = ask(file("design.png"), "size=40");
  ASSERT_EQ(own.status, 200);
  ASSERT_EQ(cache_entries(cache()).size(), 1u);
  const fs::path entry = *cache_entries(cache()).begin();
  write_design(file("stand-in.png"), 500, 600, {0, 200, 0}, {0, 200, 0});
  ASSERT_EQ(ask(file("stand-in.png"), "size=40").status, 200);
  fs::path stand_in;
  for (const auto& e : cache_entries(cache()))
    if (e != entry) stand_in = e;
  ASSERT_FALSE(stand_in.empty());
  const std::string stand_in_bytes = read_all(stand_in);

  const auto plant_copy = [&](mode_t mode) {
    fs::copy_file(stand_in, entry, fs::copy_options::overwrite_existing);
    ASSERT_EQ(::chmod(entry.c_str(), mode), 0);
  };
  struct Case {
    std::string what;
    std::function<void()> plant;
    bool needs_root;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); }, false},
      {"a thumbnail followed by more than an entry may hold",
       [&] {
         plant_copy(0600);
         fs::resize_file(entry, shell::thumbnails::kMaxEntryBytes + 1);
       },
       false},
      {"a thumbnail others may write", [&] { plant_copy(0666); }, false},
      {"a thumbnail its group may write", [&] { plant_copy(0620); }, false},
      {"another user's thumbnail",
       [&] {
         plant_copy(0600);
         ASSERT_EQ(::chown(entry.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a file away
    fs::remove(entry);
    c.plant();
    auto answer =
        std::async(std::launch::async, [&] { return ask(file("design.png"), "size=40"); });
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Let a request held by the FIFO go before failing.
      if (int writer = ::open(entry.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) ::close(writer);
      ADD_FAILURE() << c.what << ": the request is still waiting";
    }
    auto served = answer.get();
    EXPECT_EQ(served.status, 200) << c.what;
    // Compared whole but not printed: a planted file may be tens of megabytes.
    EXPECT_TRUE(served.body == own.body)
        << c.what << ": answered " << served.body.size() << " bytes, not its own thumbnail";
    EXPECT_EQ(header(served, "X-Source-Size"), "800x960") << c.what;
    struct stat kept {};
    ASSERT_EQ(::lstat(entry.c_str(), &kept), 0) << c.what;
    EXPECT_TRUE(S_ISREG(kept.st_mode) && kept.st_uid == ::geteuid() && (kept.st_mode & 077) == 0)
        << c.what;
    EXPECT_TRUE(read_all(entry) == own.body) << c.what << ": its own thumbnail is not kept";
  }
  EXPECT_EQ(read_all(stand_in), stand_in_bytes);
}

// Noise, so that the compressed data spans the whole file.
VipsHandle noise_picture(int size) {
  VipsImage* noise = nullptr;
  EXPECT_EQ(vips_gaussnoise(&noise, size, size, "mean", 128.0, "sigma", 60.0, nullptr), 0);
  VipsHandle grey(noise);
  VipsImage* bands[] = {grey.get(), grey.get(), grey.get()};
  VipsImage* joined = nullptr;
  EXPECT_EQ(vips_bandjoin(bands, &joined, 3, nullptr), 0);
  VipsHandle rgb(joined);
  VipsImage* eight_bit = nullptr;
  EXPECT_EQ(vips_cast_uchar(rgb.get(), &eight_bit, nullptr), 0);
  return VipsHandle(eight_bit);
}

std::string saved(const VipsHandle& image, const char* suffix) {
  void* buffer = nullptr;
  size_t length = 0;
  EXPECT_EQ(vips_image_write_to_buffer(image.get(), suffix, &buffer, &length, nullptr), 0)
      << vips_error_buffer();
  std::string bytes(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return bytes;
}

// A progressive JPEG whose structure is whole but one of whose later scans asks for an
// impossible band of coefficients (from 1 to 0): the decoder fails only when it reaches it.
std::string progressive_jpeg_with_a_broken_later_scan() {
  std::string jpeg = saved(noise_picture(400), ".jpg[interlace,Q=90]");
  std::vector<size_t> scans;
  for (size_t at = 0; at + 1 < jpeg.size(); ++at)
    if (jpeg[at] == '\xff' && jpeg[at + 1] == '\xda') scans.push_back(at);
  EXPECT_GE(scans.size(), 3u);
  if (scans.size() < 3) return jpeg;
  const size_t scan = scans[scans.size() / 2];
  const size_t header = size_t(uint8_t(jpeg[scan + 2])) << 8 | uint8_t(jpeg[scan + 3]);
  // The header ends with the first and last coefficient and the approximation bits.
  jpeg[scan + 2 + header - 3] = 1;
  jpeg[scan + 2 + header - 2] = 0;
  return jpeg;
}

// A lossless WebP whose chunks are whole but whose image data is damaged just after its header.
std::string damaged_webp() {
  std::string webp = saved(noise_picture(400), ".webp[lossless]");
  const size_t data = webp.find("VP8L");
  EXPECT_NE(data, std::string::npos);
  if (data == std::string::npos) return webp;
  for (size_t at = data + 8 + 5; at < data + 8 + 5 + 16; ++at) webp[at] = char(webp[at] ^ 0xa5);
  return webp;
}

TEST_F(Thumbnails, AnUndecodableImageAnswersItselfForEverySizeAndIsNotCached) {
  ASSERT_EQ(VIPS_INIT("kestrune-tests"), 0);
  const std::pair<std::string, std::string> damaged[] = {
      {"broken-scan.jpg", progressive_jpeg_with_a_broken_later_scan()},
      {"damaged.webp", damaged_webp()},
  };
  for (const auto& [name, bytes] : damaged) {
    std::ofstream(file(name), std::ios::binary) << bytes;
    // The commands refuse it too.
    EXPECT_FALSE(imaging::image_core::decode(file(name))) << name;
  }
  // Many at once, as a page asks for them, and each size several times.
  constexpr int kThreads = 8, kRounds = 15;
  for (const auto& [name, bytes] : damaged) {
    std::vector<std::future<std::vector<std::string>>> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.push_back(std::async(std::launch::async, [&, t] {
        std::vector<std::string> wrong;
        for (int round = 0; round < kRounds; ++round) {
          const std::string query = "size=" + std::to_string(40 + 10 * ((t + round) % 16));
          auto served = ask(file(name), query);
          if (served.status != 200 || served.body != bytes ||
              !header(served, "X-Source-Size").empty())
            wrong.push_back(query + ": " + std::to_string(served.status) + ", " +
                            std::to_string(served.body.size()) + " bytes, source size \"" +
                            header(served, "X-Source-Size") + "\"");
        }
        return wrong;
      }));
    std::vector<std::string> wrong;
    for (auto& thread : threads)
      for (auto& answer : thread.get()) wrong.push_back(answer);
    EXPECT_TRUE(wrong.empty()) << name << ": " << wrong.size() << " of " << kThreads * kRounds
                               << " answers were not the file itself, the first: " << wrong[0];
  }
  EXPECT_TRUE(cache_entries(cache()).empty());
}

TEST_F(Thumbnails, TheCacheDropsOldEntriesThenTheLeastRecentlyUsedBeyondItsSize) {
  fs::create_directories(cache());
  const auto now = fs::file_time_type::clock::now();
  struct Entry {
    std::string name;
    std::chrono::hours age;
    size_t bytes;
    bool kept;
  } entries[] = {
      {"a.png", std::chrono::hours(24 * 40), 10, false},  // too old
      {"b.png", std::chrono::hours(24 * 3), 400, false},  // the oldest beyond the size limit
      {"c.png", std::chrono::hours(24 * 2), 400, true},
      {"d.png", std::chrono::hours(1), 400, true},
      {".e.png.X1Y2Z3", std::chrono::hours(5), 10, false},  // an abandoned write
      {".f.png.A1B2C3", std::chrono::hours(0), 10, true},   // a write going on
  };
  for (const auto& e : entries) {
    std::ofstream(cache() / e.name) << std::string(e.bytes, 'x');
    fs::last_write_time(cache() / e.name, now - e.age);
  }
  shell::thumbnails::clean_cache(cache(), std::chrono::hours(24 * 30), 1000);
  for (const auto& e : entries) EXPECT_EQ(fs::exists(cache() / e.name), e.kept) << e.name;
}

}  // namespace
