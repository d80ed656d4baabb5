// Resizes folders of designs with the `start_resize_images` command, with ImageMagick's
// mogrify and with libvips' own resize, each in a process of its own, and reports wall time,
// output size and peak memory; then removes duplicates from 10,000 files and compares with
// sha256sum run on all cores.
//
// Usage: kestrune-bench-images [SMALL_DESIGNS LARGE_DESIGNS DUPLICATE_FILES]
// (defaults 100 50 10000; the work folder is $TMPDIR/kestrune-bench-images).
// bench/png_bench.py runs the resize comparison in interleaved rounds on inputs made here.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imaging/image_core.hpp"

using namespace kestrune;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Generates PNG designs and times several programs on the same folder of them, then does the same
// for a folder of files with planted duplicates. A comparison builds its input, hands each
// contender a command line through run, which forks and measures it, and prints the result at
// once. The binary also starts itself as one of the contenders, so main sorts out its special
// first arguments before reading any counts. Design folders are kept from one run to the next,
// while output folders and the duplicates folder are built anew.
constexpr uint32_t kTargetWidth = 4500;

// One finished child process. status is 0 on success, and report marks a resize with any other
// value as FAILED.
struct Run {
  double seconds = 0;
  long peak_kb = 0;
  int status = -1;
};

// Runs `argv` to its end; its wall time and the peak resident memory of it and its children.
Run run(const std::vector<std::string>& argv) {
  // The clock starts before the fork, so process start-up counts against every contender alike.
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Standard output is dropped, but standard error is left open so that a contender's complaints
    // still reach the terminal.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and the stdio buffers copied
    // from the parent, which would otherwise be flushed twice.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this child, where getrusage with RUSAGE_CHILDREN would mix in the
  // earlier contenders. The peak is that of the largest single process, not a sum over the child
  // and its own children.
  wait4(pid, &status, 0, &usage);
  // A child ended by a signal gets 128 plus its number, as shells report it: signal 9 becomes 137.
  return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// How a design's ink is drawn: flat vector colour, lightly grained, or rough (heavy grain,
// worn-through specks and a smaller motif in a wider transparent surround, as distressed
// prints are made).
enum class Ink { flat, textured, rough };

// A design: a transparent sheet with a shaded round motif and bands of lettering-like strokes,
// the kind of artwork the shops print.
imaging::image_core::Pixels design(uint32_t width, uint32_t height, uint32_t seed, Ink ink) {
  imaging::image_core::Pixels like;
  // Four bands must agree with the loop below, which steps four bytes per pixel and writes red,
  // green, blue and alpha.
  like.bands = 4;
  like.has_alpha = true;
  like.interpretation = VIPS_INTERPRETATION_sRGB;
  auto pixels = imaging::image_core::allocate_like(like, width, height);
  if (!pixels) std::exit(1);
  // The seed is the design's index, so the same index, size and ink give the same picture on every
  // run.
  std::mt19937 random(seed);
  unsigned char* p = pixels->data.get();
  const bool rough = ink == Ink::rough;
  // The spans are odd so that the grain is centred on zero: 9 gives -4 to 4, 21 gives -10 to 10,
  // and 1 gives no grain at all.
  const int grain_span = ink == Ink::flat ? 1 : rough ? 21 : 9;
  double cx = width / 2.0, cy = height * 0.42, r = width * (rough ? 0.2 : 0.4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x, p += 4) {
      // Distances are in units of the motif's radius, so d is the squared distance from the centre
      // and 1.0 is the rim.
      double dx = (x - cx) / r, dy = (y - cy) / r, d = dx * dx + dy * dy;
      // The strokes lie between 85% and 95% of the height, in columns of which every third is left
      // clear. At a width of 6000 a column is 151 pixels: x from 0 to 150 is clear, 151 to 452 is
      // inked.
      bool stroke = y > height * 0.85 && y < height * 0.95 && (x / (width / 40 + 1)) % 3 != 0;
      bool worn = rough && random() % 64 == 0;
      if ((d > 1.0 && !stroke) || worn) {
        // Colour is zeroed along with alpha, so transparent areas are uniform bytes.
        std::memset(p, 0, 4);
        continue;
      }
      // The remainder is unsigned, so it is turned into an int before the subtraction; otherwise
      // grain below zero would wrap.
      int grain = int(random() % grain_span) - grain_span / 2;
      // Clamping comes before the narrowing because strokes lie outside the motif, where the
      // formulas leave the byte range. On a 1000x1200 sheet at y = 1080, dy is 1.44, so red falls
      // below 0 and green comes to about 371.
      p[0] = static_cast<unsigned char>(std::clamp(int(200 - 120 * d) + grain, 0, 255));
      p[1] = static_cast<unsigned char>(std::clamp(int(60 + 150 * dy * dy) + grain, 0, 255));
      p[2] = static_cast<unsigned char>(std::clamp(int(90 + seed % 60 + 80 * dx) + grain, 0, 255));
      p[3] = 255;
    }
  return std::move(pixels).value();
}

// Thread t makes designs t, t + n, t + 2n and so on for n threads, so no two threads touch the
// same file. With 8 threads and 100 designs, thread 3 makes 3, 11, up to 99.
void make_designs(const fs::path& folder, int count, uint32_t width, uint32_t height,
                  Ink ink = Ink::textured) {
  fs::create_directories(folder);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::thread::hardware_concurrency(); ++t)
    threads.emplace_back([&, t] {
      for (int i = int(t); i < count; i += int(std::thread::hardware_concurrency())) {
        auto path = folder / ("design-" + std::to_string(i) + ".png");
        // An existing file is kept by its name alone, so another size or ink needs another folder.
        if (fs::exists(path)) continue;
        if (!imaging::image_core::write_png(path, design(width, height, uint32_t(i), ink)))
          std::exit(1);
      }
    });
  for (auto& t : threads) t.join();
}

uintmax_t folder_bytes(const fs::path& folder) {
  uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(folder)) total += e.file_size();
  return total;
}

std::vector<std::string> pngs_in(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".png") files.push_back(e.path());
  return files;
}

// count is the number of designs asked for, not of files found, and must not be zero. Written
// sizes are in units of 1e6 bytes, the peak in units of 1024 kB.
void report(const std::string& what, const Run& r, const fs::path& output, int count) {
  std::cout << "  " << what << ": " << r.seconds << " s, " << folder_bytes(output) / 1e6
            << " MB written (" << folder_bytes(output) / 1e6 / count << " MB per design), peak "
            << r.peak_kb / 1024 << " MB" << (r.status ? " FAILED" : "") << "\n";
}

void compare_resizes(const fs::path& work, const std::string& name, int count, uint32_t width,
                     uint32_t height, const std::string& self) {
  auto input = work / name;
  make_designs(input, count, width, height);
  std::cout << name << ": " << count << " designs " << width << "x" << height << " -> "
            << kTargetWidth << " wide, " << folder_bytes(input) / 1e6 << " MB in\n";
  // Emptying the folder first keeps an earlier run's files out of the byte count.
  auto fresh = [&](const std::string& tag) {
    auto out = work / (name + "-" + tag);
    fs::remove_all(out);
    fs::create_directories(out);
    return out;
  };
  auto ours = fresh("kestrune");
  std::string args = R"({"input_folder": ")" + input.string() + R"(", "output_folder": ")" +
                     ours.string() + R"(", "max_width": )" + std::to_string(kTargetWidth) + "}";
  report("kestrune start_resize_images",
         run({self + "/kestrune-invoke", "start_resize_images", args}), ours, count);
  auto magick = fresh("mogrify");
  // Without -path mogrify would overwrite its inputs, which the next contender still has to read.
  // "4500x" fixes the width only, and the height follows in proportion.
  std::vector<std::string> argv{"mogrify",
                                "-path",
                                magick.string(),
                                "-filter",
                                "Lanczos",
                                "-resize",
                                std::to_string(kTargetWidth) + "x"};
  for (auto& f : pngs_in(input)) argv.push_back(f);
  report("mogrify -filter Lanczos -resize", run(argv), magick, count);
  auto vips = fresh("libvips");
  report("libvips vips_resize + vips_pngsave",
         run({self + "/kestrune-bench-images", "--libvips", input.string(), vips.string()}), vips,
         count);
}

// The comparison's libvips side: each design resized with its Lanczos3 kernel and saved with
// the library's default PNG settings, one after another.
int libvips_resize(const fs::path& input, const fs::path& output) {
  if (VIPS_INIT("bench")) return 1;
  for (const auto& file : pngs_in(input)) {
    VipsImage* in =
        vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!in) return 1;
    VipsImage* out = nullptr;
    // Width alone sets the scale: 4500 / 1000 enlarges the small designs 4.5 times, 4500 / 6000
    // shrinks the large ones to 0.75.
    double scale = double(kTargetWidth) / in->Xsize;
    if (vips_resize(in, &out, scale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr)) return 1;
    auto target = output / fs::path(file).filename();
    // libvips works lazily, so most of the decoding and resizing happens here, as the writer asks
    // for rows.
    if (vips_pngsave(out, target.c_str(), nullptr)) return 1;
    g_object_unref(out);
    g_object_unref(in);
  }
  return 0;
}

void compare_duplicates(const fs::path& work, int count, const std::string& self) {
  auto folder = work / "duplicates";
  // The command under test deletes files from this folder, so it cannot be reused.
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::mt19937_64 random(7);
  std::vector<std::string> contents;
  uintmax_t total = 0;
  for (int i = 0; i < count; ++i) {
    std::string bytes;
    // Files 9, 19, 29 and so on repeat an earlier one, which makes 1,000 copies among 10,000
    // files.
    if (i % 10 == 9 && !contents.empty()) {
      bytes = contents[random() % contents.size()];
    } else {
      bytes.resize(50'000 + random() % 100'000);
      for (auto& c : bytes) c = char(random());
      // Only the first 64 distinct files are kept as sources for copies, which holds them under 10
      // MB of memory.
      if (contents.size() < 64) contents.push_back(bytes);
    }
    total += bytes.size();
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // process reads it.
    std::ofstream(folder / ("file-" + std::to_string(i) + ".bin"), std::ios::binary) << bytes;
  }
  std::cout << "duplicates: " << count << " files, " << total / 1e6 << " MB\n";
  std::string cores = std::to_string(std::thread::hardware_concurrency());
  auto sha = run({"/bin/sh", "-c",
                  "cd '" + folder.string() + "' && ls -U | xargs -P " + cores +
                      " -n 200 sha256sum >/dev/null"});
  sha = run({"/bin/sh", "-c",  // second run: both sides read from a warm page cache
             "cd '" + folder.string() + "' && ls -U | xargs -P " + cores +
                 " -n 200 sha256sum >/dev/null"});
  std::cout << "  sha256sum on " << cores << " processes: " << sha.seconds << " s\n";
  // This has to come after both sha256sum runs, since it removes files they read.
  auto ours = run({self + "/kestrune-invoke", "remove_duplicate_files",
                   R"({"input_folder": ")" + folder.string() + R"("})"});
  std::cout << "  kestrune remove_duplicate_files: " << ours.seconds << " s ("
            << ours.seconds / sha.seconds << "x), "
            << count - std::distance(fs::directory_iterator(folder), fs::directory_iterator())
            << " files removed" << (ours.status ? " FAILED" : "") << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--libvips") return libvips_resize(argv[2], argv[3]);
  // --make textured|flat|rough COUNT WIDTH HEIGHT FOLDER: only the input designs
  // (bench/png_bench.py).
  if (argc == 7 && std::string(argv[1]) == "--make") {
    const std::string kind = argv[2];
    const Ink ink = kind == "flat" ? Ink::flat : kind == "rough" ? Ink::rough : Ink::textured;
    make_designs(argv[6], std::atoi(argv[3]), uint32_t(std::atoi(argv[4])),
                 uint32_t(std::atoi(argv[5])), ink);
    return 0;
  }
  // A count of 0 skips its part: "0 0 10000" runs the duplicates alone.
  int small = argc > 1 ? std::atoi(argv[1]) : 100;
  int large = argc > 2 ? std::atoi(argv[2]) : 50;
  int files = argc > 3 ? std::atoi(argv[3]) : 10'000;
  // Resolving the link finds the sibling kestrune-invoke whatever the working directory is.
  std::string self = fs::canonical("/proc/self/exe").parent_path();
  const char* tmp = std::getenv("TMPDIR");
  fs::path work = fs::path(tmp ? tmp : "/tmp") / "kestrune-bench-images";
  fs::create_directories(work);
  auto database = work / "catalogue.sqlite";
  // The children inherit this, which keeps them off any database named in the caller's
  // environment.
  setenv("DATABASE_URL", database.c_str(), 1);
  if (small > 0) compare_resizes(work, "small", small, 1000, 1200, self);
  if (large > 0) compare_resizes(work, "large", large, 6000, 7200, self);
  if (files > 0) compare_duplicates(work, files, self);
}
