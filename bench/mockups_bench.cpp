// Renders mockups in one process (products one after another; per product the design decoded
// once, per box the template photo decoded, the design composed onto it and the result written
// as PNG) and compares the wall time with the same compositions done one after another by
// ImageMagick 6's convert, one process per composition. The mockup commands themselves, which
// decode each template photo once per run, are measured by bench/mockups_bench.py with the
// inputs and the ImageMagick side made here.
//
// Usage: kestrune-bench-mockups [PRODUCTS [IMAGEMAGICK_PRODUCTS]]
// (defaults 100 and 100; with fewer ImageMagick products its time is scaled up to PRODUCTS, with
// none it is not run; the work folder is $TMPDIR/kestrune-bench-mockups).
#include <spawn.h>
#include <sys/wait.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imaging/image_core.hpp"
#include "imaging/mockup_compose.hpp"

using namespace kestrune;

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using imaging::image_core::Pixels;
using models::CropList;

namespace {

constexpr uint32_t kTemplateSide = 2400;
constexpr uint32_t kDesignWidth = 1800, kDesignHeight = 2100;
// Five boxes of one template, in the editor's 600-pixel space, two of them turned.
const CropList kBoxes[] = {{true, 180, 150, 240, 300, 0},
                           {true, 200, 120, 200, 260, 0},
                           {true, 150, 200, 300, 220, -8},
                           {true, 230, 180, 140, 180, 12},
                           {true, 120, 260, 360, 200, 0}};

[[noreturn]] void give_up(const std::string& why) {
  std::cerr << why << "\n";
  std::exit(1);
}

Pixels blank(uint32_t width, uint32_t height, uint32_t bands) {
  Pixels like;
  like.bands = bands;
  like.has_alpha = bands == 4;
  like.interpretation = VIPS_INTERPRETATION_sRGB;
  auto pixels = imaging::image_core::allocate_like(like, width, height);
  if (!pixels) give_up(pixels.error());
  return std::move(pixels).value();
}

// A product photo: a shaded garment on a light backdrop with the grain of a camera sensor,
// saved as JPEG like most template photos.
void make_template(const fs::path& path, uint32_t seed) {
  Pixels photo = blank(kTemplateSide, kTemplateSide, 3);
  std::mt19937 random(seed);
  unsigned char* p = photo.data.get();
  const double c = kTemplateSide / 2.0;
  for (uint32_t y = 0; y < kTemplateSide; ++y)
    for (uint32_t x = 0; x < kTemplateSide; ++x, p += 3) {
      double dx = std::abs(x - c) / c, dy = double(y) / kTemplateSide;
      bool garment = dy > 0.1 && dy < 0.95 && dx < (dy < 0.35 ? 0.75 : 0.45);
      double shade = garment ? 60 + 50 * std::cos(dx * 2.5) + 20 * dy : 225 - 25 * dy;
      int grain = int(random() % 7) - 3;
      for (int b = 0; b < 3; ++b)
        p[b] = static_cast<unsigned char>(std::clamp(int(shade) + grain + b * 6 * garment, 0, 255));
    }
  VipsImage* image =
      vips_image_new_from_memory(photo.data.get(), photo.byte_count(), int(kTemplateSide),
                                 int(kTemplateSide), 3, VIPS_FORMAT_UCHAR);
  if (!image || vips_jpegsave(image, path.c_str(), "Q", 90, nullptr) != 0)
    give_up("cannot write " + path.string());
  g_object_unref(image);
}

// A design: transparent around a round, shaded motif with a band of lettering-like strokes.
void make_design(const fs::path& path, uint32_t seed) {
  Pixels art = blank(kDesignWidth, kDesignHeight, 4);
  unsigned char* p = art.data.get();
  const double cx = kDesignWidth / 2.0, cy = kDesignHeight * 0.4, r = kDesignWidth * 0.42;
  for (uint32_t y = 0; y < kDesignHeight; ++y)
    for (uint32_t x = 0; x < kDesignWidth; ++x, p += 4) {
      double dx = (x - cx) / r, dy = (y - cy) / r, d = dx * dx + dy * dy;
      bool stroke = y > kDesignHeight * 0.82 && y < kDesignHeight * 0.92 && (x / 37) % 3 != 0;
      bool inside = d <= 1.0 || stroke;
      p[0] = static_cast<unsigned char>(inside ? std::clamp(230 - 150 * d, 0.0, 255.0) : 0);
      p[1] = static_cast<unsigned char>(inside ? 40 + (seed * 17) % 150 : 0);
      p[2] = static_cast<unsigned char>(inside ? std::clamp(120 + 100 * dx * dy, 0.0, 255.0) : 0);
      p[3] = inside ? 255 : 0;
    }
  if (!imaging::image_core::write_png(path, art)) give_up("cannot write " + path.string());
}

Pixels decode(const fs::path& path) {
  auto pixels = imaging::image_core::decode(path);
  if (!pixels) give_up(path.string() + ": " + pixels.error());
  return std::move(pixels).value();
}

double render_ours(const std::vector<fs::path>& templates, const std::vector<fs::path>& designs,
                   const fs::path& output) {
  auto start = Clock::now();
  for (size_t product = 0; product < designs.size(); ++product) {
    auto folder = output / std::to_string(product);
    fs::create_directories(folder);
    Pixels design = decode(designs[product]);
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
      Pixels canvas = decode(templates[i]);
      if (auto composed = imaging::mockup::compose_box(canvas, design, kBoxes[i]); !composed)
        give_up(composed.error());
      auto file = folder / (std::to_string(i + 1) + ".png");
      if (auto written = imaging::image_core::write_png(file, canvas); !written)
        give_up(written.error());
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The convert arguments for one box: the design resized to the size compose_box fits it to,
// turned, and centred where compose_box centres it (ImageMagick enlarges a turned image to its
// bounding box, so its centre is what both place alike).
std::vector<std::string> convert_arguments(const fs::path& template_photo, const fs::path& design,
                                           const CropList& box, const fs::path& output) {
  const double s = kTemplateSide / 600.0;
  const auto bw = uint32_t(s * box.width), bh = uint32_t(s * box.height);
  uint32_t tw = bw, th = bh;
  if (kDesignWidth > kDesignHeight)
    th = uint32_t(float(kDesignHeight) / float(kDesignWidth) * float(bw));
  else
    tw = uint32_t(float(kDesignWidth) / float(kDesignHeight) * float(bh));
  const double f = std::min(double(tw) / kDesignWidth, double(th) / kDesignHeight);
  const auto nw = uint32_t(std::round(kDesignWidth * f)),
             nh = uint32_t(std::round(kDesignHeight * f));
  const double centre_x = s * box.x + bw / 2.0, centre_y = s * box.y + bh / 2.0;
  char geometry[64];
  std::snprintf(geometry, sizeof geometry, "%+d%+d", int(centre_x - kTemplateSide / 2.0),
                int(centre_y - kTemplateSide / 2.0));
  std::vector<std::string> args{"convert-im6.q16",
                                template_photo,
                                "(",
                                design,
                                "-resize",
                                std::to_string(nw) + "x" + std::to_string(nh) + "!"};
  if (box.angle != 0)
    args.insert(args.end(), {"-background", "none", "-rotate", std::to_string(box.angle)});
  args.insert(args.end(),
              {")", "-gravity", "center", "-geometry", geometry, "-composite", output.string()});
  return args;
}

void run_to_end(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    give_up("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) give_up(args[0] + " failed");
}

double render_imagemagick(const std::vector<fs::path>& templates,
                          const std::vector<fs::path>& designs, size_t products,
                          const fs::path& output) {
  auto start = Clock::now();
  for (size_t product = 0; product < products; ++product) {
    auto folder = output / std::to_string(product);
    fs::create_directories(folder);
    for (size_t i = 0; i < std::size(kBoxes); ++i)
      run_to_end(convert_arguments(templates[i], designs[product], kBoxes[i],
                                   folder / (std::to_string(i + 1) + ".png")));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

uintmax_t tree_bytes(const fs::path& folder) {
  uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

fs::path fresh_folder(const fs::path& path) {
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

}  // namespace

// The inputs of `products` products in `work`/inputs: five template photos and the designs.
void make_inputs(const fs::path& work, size_t products, std::vector<fs::path>& templates,
                 std::vector<fs::path>& designs) {
  fs::create_directories(work / "inputs");
  for (size_t i = 0; i < std::size(kBoxes); ++i) {
    templates.push_back(work / "inputs" / ("template-" + std::to_string(i + 1) + ".jpg"));
    if (!fs::exists(templates.back())) make_template(templates.back(), uint32_t(i));
  }
  for (size_t i = 0; i < products; ++i) {
    designs.push_back(work / "inputs" / ("design-" + std::to_string(i) + ".png"));
    if (!fs::exists(designs.back())) make_design(designs.back(), uint32_t(i));
  }
}

// The parts bench/mockups_bench.py runs as processes of their own, in interleaved rounds:
//   --make PRODUCTS WORK             the inputs, and the boxes as the template's crop list
//   --imagemagick PRODUCTS WORK OUT  ImageMagick's side into OUT
int run_part(const std::string& part, size_t products, const fs::path& work, const char* out) {
  if (VIPS_INIT("kestrune-bench-mockups") != 0) give_up("cannot start libvips");
  std::vector<fs::path> templates, designs;
  make_inputs(work, products, templates, designs);
  if (part == "--make") {
    for (const auto& box : kBoxes)
      std::cout << box.x << " " << box.y << " " << box.width << " " << box.height << " "
                << box.angle << "\n";
    return 0;
  }
  fresh_folder(out);
  render_imagemagick(templates, designs, products, out);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && (std::string(argv[1]) == "--make" || std::string(argv[1]) == "--imagemagick"))
    return run_part(argv[1], std::strtoul(argv[2], nullptr, 10), argv[3],
                    argc > 4 ? argv[4] : "/tmp/kestrune-bench-mockups-imagemagick");
  const size_t products = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const size_t magick_products =
      std::min(products, argc > 2 ? std::strtoul(argv[2], nullptr, 10) : products);
  const char* tmp = std::getenv("TMPDIR");
  const fs::path work = fs::path(tmp ? tmp : "/tmp") / "kestrune-bench-mockups";
  if (VIPS_INIT("kestrune-bench-mockups") != 0) give_up("cannot start libvips");

  std::vector<fs::path> templates, designs;
  make_inputs(work, products, templates, designs);
  std::cout << products << " products x " << std::size(kBoxes) << " boxes, template "
            << kTemplateSide << "x" << kTemplateSide << " JPEG, design " << kDesignWidth << "x"
            << kDesignHeight << " PNG, " << std::thread::hardware_concurrency() << " cores\n";

  const auto ours_folder = fresh_folder(work / "kestrune");
  const double ours = render_ours(templates, designs, ours_folder);
  std::cout << "kestrune compose_box + write_png:  " << ours << " s, "
            << tree_bytes(ours_folder) / 1e6 << " MB\n";

  if (magick_products == 0) return 0;
  const auto magick_folder = fresh_folder(work / "imagemagick");
  double magick = render_imagemagick(templates, designs, magick_products, magick_folder);
  const double magick_bytes = double(tree_bytes(magick_folder));
  if (magick_products < products) {
    std::cout << "(ImageMagick ran " << magick_products << " products; scaled up)\n";
    magick *= double(products) / double(magick_products);
  }
  std::cout << "convert-im6.q16, one per box:      " << magick << " s, "
            << magick_bytes * double(products) / double(magick_products) / 1e6 << " MB\n";
  std::cout << "ratio kestrune / ImageMagick:      " << ours / magick << "\n";
}
