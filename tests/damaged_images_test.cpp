// Damaged input: image files cut short, images with many bands and module files cut short,
// through the commands and programs that meet them.
#include <elf.h>
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;
using dispatch::json;

namespace {

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::TempDir;

// Reads the file unchanged, NUL bytes included; a file that cannot be opened gives an empty
// string.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes can be read back at once.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A picture with detail everywhere, so that its compressed data spans the whole file and a cut
// at any point loses rows.
void save_detailed_picture(const fs::path& path, int size) {
  // The assertions here leave only this helper, not the test that called it.
  VipsImage* noise = nullptr;
  VipsImage* picture = nullptr;
  ASSERT_EQ(vips_gaussnoise(&noise, size, size, "mean", 128.0, "sigma", 60.0, nullptr), 0);
  // One noise band used three times gives a grey picture in three bands. The join takes its own
  // references, so noise is still released once below.
  VipsImage* bands[] = {noise, noise, noise};
  ASSERT_EQ(vips_bandjoin(bands, &picture, 3, nullptr), 0);
  // The noise is floating point and can stray outside 0 to 255; the cast clips it to 8-bit pixels.
  VipsImage* eight_bit = nullptr;
  ASSERT_EQ(vips_cast_uchar(picture, &eight_bit, nullptr), 0);
  // The suffix of the path selects the format, which is why callers choose their file names with
  // care.
  EXPECT_EQ(vips_image_write_to_file(eight_bit, path.c_str(), nullptr), 0) << vips_error_buffer();
  g_object_unref(eight_bit);
  g_object_unref(picture);
  g_object_unref(noise);
}

// Keeps the first `percent` per cent of the file at `path`.
void cut_to(const fs::path& path, int percent) {
  // The whole file is read before the write empties it. The size is rounded down: 1001 bytes at 50
  // per cent leave 500.
  auto whole = bytes_of(path);
  write_bytes(path, whole.substr(0, whole.size() * percent / 100));
}

// Folders are left out because the tests create some themselves; only files count as output.
std::vector<fs::path> regular_files_under(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) found.push_back(entry.path());
  return found;
}

// Provides a folder holding nothing but damaged pictures, their paths in damaged_, and one whole
// picture that serves as both template and design.
class DamagedImages : public testing_support::MigratedDb {
 protected:
  void SetUp() override {
    MigratedDb::SetUp();
    cut_ = dir_.path() / "cut";
    fs::create_directories(cut_);
    // The folder resize takes ".png" names only; the JPEG is found by its content.
    const std::pair<const char*, int> cuts[] = {
        {"half.png", 50}, {"ninety-five.png", 95}, {"ninety-five-jpeg.png", 95}};
    for (const auto& [name, percent] : cuts) {
      // The scratch name decides the real format, since the saver goes by suffix. The rename below
      // then gives JPEG data a ".png" name and frees the scratch name for the next round.
      auto scratch =
          dir_.path() /
          (std::string(name).find("jpeg") != std::string::npos ? "scratch.jpg" : "scratch.png");
      save_detailed_picture(scratch, 256);
      cut_to(scratch, percent);
      fs::rename(scratch, cut_ / name);
      damaged_.push_back(cut_ / name);
    }
    good_template_ = dir_.path() / "template.png";
    save_detailed_picture(good_template_, 64);
  }

  void exec(const std::string& sql) {
    auto c = connect();
    ASSERT_TRUE(c.exec(sql)) << sql;
  }

  int32_t add_template(const fs::path& picture, const std::string& group) {
    auto a = call("create_mockup_setting", json{{"name_value", "T"},
                                                {"background_color_value", "#FFFFFF"},
                                                {"group_str_value", group},
                                                {"crop_list", json::array({json{{"enable", true},
                                                                                {"x", 10},
                                                                                {"y", 10},
                                                                                {"width", 200},
                                                                                {"height", 200},
                                                                                {"angle", 0}}})},
                                                {"file_list", json::array({picture.string()})}});
    // A function that returns a value cannot use ASSERT, so a failed creation is recorded here and
    // 0 stands in for the id.
    EXPECT_TRUE(a.resolved) << a.error();
    return a.resolved ? a.value["id"].get<int32_t>() : 0;
  }

  fs::path cut_;
  std::vector<fs::path> damaged_;
  fs::path good_template_;
};

// One decode of damaged input, by any of the three ways in; answers whether the input was taken
// as an image, and why when it was.
struct Outcome {
  // True counts as a failure of the test, whichever command produced it.
  bool accepted = false;
  std::string why;
};

TEST_F(DamagedImages, CutFilesAreRefusedEveryTimeWhileManyDecodeAtOnce) {
  // Makes 1600 outcomes: half are colour reports, a quarter folder resizes and a quarter mockups.
  constexpr int kThreads = 8, kRounds = 200;
  // Each thread renders its own product, whose design is cut, onto a good template, and the good
  // design of a second product onto a cut template.
  std::vector<int32_t> cut_design_templates, cut_templates;
  for (int t = 0; t < kThreads; ++t) {
    auto group = "G" + std::to_string(t);
    cut_design_templates.push_back(add_template(good_template_, group));
    cut_templates.push_back(add_template(damaged_[t % damaged_.size()], group + "c"));
    // Thread t owns products 2t + 1 (cut design) and 2t + 2 (whole design), so thread 0 has 1 and
    // 2, and thread 7 has 15 and 16.
    exec("INSERT INTO products (id, title, link) VALUES (" + std::to_string(2 * t + 1) +
         ", 'Cut', '" + damaged_[t % damaged_.size()].string() + "'), (" +
         std::to_string(2 * t + 2) + ", 'Whole', '" + good_template_.string() + "')");
  }
  auto out = dir_.path() / "out";
  fs::create_directories(out);

  // Sized before the threads start, and each thread appends only to its own list, so no lock is
  // needed. The expectations run after the join.
  std::vector<std::vector<Outcome>> outcomes(kThreads);
  // Capturing redirects the output of the whole process, so it starts before the first thread and
  // ends after the last has joined.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto mine = out / std::to_string(t);
      fs::create_directories(mine);
      for (int round = 0; round < kRounds; ++round) {
        // Moves to the next file every three rounds, with each thread starting at a different one.
        // Thread 1 in round 7 gets (2 + 1) % 3 = 0, the first file, and (7 + 1) % 4 = 0, a colour
        // report.
        const auto& file = damaged_[(round / 3 + t) % damaged_.size()];
        Outcome outcome;
        switch ((round + t) % 4) {
          case 0:
          case 1: {
            auto report = call("extract_dominant_color", {{"image_path", file.string()}});
            outcome.accepted = report.resolved;
            outcome.why = report.resolved ? "colour report of " + file.string() : report.error();
            // A refusal that lacks the decoder's own text is recorded as accepted, so that it
            // fails the test with its reason.
            if (!report.resolved &&
                report.error().find("unknown image library error") != std::string::npos)
              outcome = {true, "no decoder text: " + report.error()};
            break;
          }
          case 2: {
            auto resized = call("start_resize_images", {{"input_folder", cut_.string()},
                                                        {"output_folder", mine.string()},
                                                        {"max_width", 64}});
            // Success says nothing about single files here; a damaged one that got through would
            // show up as a file under the output folder.
            outcome.accepted = !resized.resolved;  // the run goes on past damaged files
            outcome.why = "folder resize: " + resized.error();
            break;
          }
          default: {
            // Both renderings occur across the threads: thread 1 comes here in rounds 2, 6 and 10,
            // all even, and renders the cut design; thread 0 comes in rounds 3, 7 and 11 and
            // renders onto the cut template.
            bool cut_design = round % 2 == 0;
            auto rendered =
                call("create_product_mockup",
                     {{"product_id", cut_design ? 2 * t + 1 : 2 * t + 2},
                      {"mockup_id", cut_design ? cut_design_templates[t] : cut_templates[t]},
                      {"output_path", mine.string()},
                      {"mockup_group_name", ""}});
            // A refused mockup resolves with null, so a rejected call counts against the test as
            // much as a finished picture does.
            outcome.accepted = !rendered.resolved || !rendered.value.is_null();
            outcome.why = "mockup: " + rendered.error();
            break;
          }
        }
        outcomes[t].push_back(outcome);
      }
    });
  for (auto& thread : threads) thread.join();
  std::string printed = testing::internal::GetCapturedStdout();
  std::string errors = testing::internal::GetCapturedStderr();

  for (const auto& mine : outcomes)
    for (const auto& outcome : mine) EXPECT_FALSE(outcome.accepted) << outcome.why;
  EXPECT_EQ(regular_files_under(out), std::vector<fs::path>{});
  // Every failure names its file and carries the decoder's own text.
  EXPECT_EQ(printed.find("Mockup created successfully"), std::string::npos);
  EXPECT_NE(printed.find("Mockup image__ error: 'Failed to open design_image: "),
            std::string::npos);
  EXPECT_EQ(printed.find("Mockup image created successfully"), std::string::npos);
  // No mockup may leave a row behind for a picture that was never made.
  EXPECT_EQ(scalar("SELECT count(*) FROM images"), "0");
  EXPECT_EQ(printed.find("Extracted"), std::string::npos);
  EXPECT_EQ(errors.find("unknown image library error"), std::string::npos) << errors;
  EXPECT_EQ(printed.find("unknown image library error"), std::string::npos) << printed;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Error processing image ")) {
      bool names_a_cut_file = false;
      for (const auto& file : damaged_)
        names_a_cut_file |= line.starts_with("Error processing image " + file.string() + ": ");
      EXPECT_TRUE(names_a_cut_file) << line;
    }
  // The converse of the loop above: each cut file must have been reported at least once.
  for (const auto& file : damaged_)
    EXPECT_NE(errors.find("Error processing image " + file.string() + ": "), std::string::npos)
        << file;
}

// A file cut at any point is refused with a text of its own, in each of the five formats.
TEST_F(DamagedImages, EachFormatCutAnywhereIsRefused) {
  for (const char* format : {"png", "jpg", "webp", "gif", "tif"}) {
    auto whole = dir_.path() / (std::string("whole.") + format);
    save_detailed_picture(whole, 96);
    auto bytes = bytes_of(whole);
    for (int percent : {10, 50, 90, 98}) {
      SCOPED_TRACE(std::string(format) + " cut at " + std::to_string(percent) + "%");
      // Without a suffix the format must be recognised from the content. The same path holds
      // twenty different contents in turn, so a result remembered by name would be wrong.
      auto cut = dir_.path() / "cut-file";
      write_bytes(cut, bytes.substr(0, bytes.size() * percent / 100));
      testing::internal::CaptureStdout();
      auto report = call("extract_dominant_color", {{"image_path", cut.string()}});
      testing::internal::GetCapturedStdout();
      EXPECT_FALSE(report.resolved);
      EXPECT_TRUE(report.error().starts_with("cannot load image " + cut.string() + ": "))
          << report.error();
      EXPECT_EQ(report.error().find("unknown image library error"), std::string::npos)
          << report.error();
    }
  }
}

// Pictures of more than five bands (CMYK and alpha) are refused before their pixels are read; a
// 128-band TIFF would otherwise take 128 bytes a pixel.
TEST_F(DamagedImages, ImagesOfMoreThanFiveBandsAreRefused) {
  const struct {
    int bands;
    VipsInterpretation kind;
    bool opens;
  } cases[] = {{4, VIPS_INTERPRETATION_sRGB, true},
               {5, VIPS_INTERPRETATION_CMYK, true},
               {6, VIPS_INTERPRETATION_MULTIBAND, false},
               {128, VIPS_INTERPRETATION_MULTIBAND, false}};
  for (const auto& [bands, kind, opens] : cases) {
    SCOPED_TRACE(std::to_string(bands) + " bands");
    auto path = dir_.path() / ("bands-" + std::to_string(bands) + ".tif");
    VipsImage* black = nullptr;
    ASSERT_EQ(vips_black(&black, 64, 64, "bands", bands, nullptr), 0);
    VipsImage* eight_bit = nullptr;
    ASSERT_EQ(vips_cast_uchar(black, &eight_bit, nullptr), 0);
    VipsImage* typed = nullptr;
    // Changes only how the bands are to be interpreted, not the pixels.
    ASSERT_EQ(vips_copy(eight_bit, &typed, "interpretation", kind, nullptr), 0);
    ASSERT_EQ(vips_tiffsave(typed, path.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(typed);
    g_object_unref(eight_bit);
    g_object_unref(black);
    // The resize by local link gets no output folder, so the file's own bytes show whether a
    // refused picture was left alone.
    auto before = bytes_of(path);

    testing::internal::CaptureStdout();
    auto report = call("extract_dominant_color", {{"image_path", path.string()}});
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStderr();
    auto resized = call("start_resize_images_by_local_link", {{"local_link", path.string()}});
    std::string err = testing::internal::GetCapturedStderr();
    // The command resolves even for a refused picture; the refusal appears only on the error
    // stream.
    ASSERT_TRUE(resized.resolved) << resized.error();
    if (opens) {
      EXPECT_TRUE(report.resolved) << report.error();
      EXPECT_EQ(err, "");
    } else {
      EXPECT_FALSE(report.resolved);
      EXPECT_NE(report.error().find(std::to_string(bands) + " bands"), std::string::npos)
          << report.error();
      EXPECT_TRUE(err.starts_with("Error processing image " + path.string() + ": ")) << err;
      // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
      EXPECT_TRUE(bytes_of(path) == before) << "the file was rewritten";
    }
  }
}

// --- module files -------------------------------------------------------------------------

// A copy of the command-line runner beside the two modules, one of them cut short.
struct DamagedInstall {
  TempDir dir;
  fs::path program() const { return dir.path() / "kestrune-invoke"; }

  // The cut is made from the original's bytes and overwrites only the copy, leaving the built
  // module intact for other tests.
  explicit DamagedInstall(const std::string& cut_module) {
    const fs::path origin = fs::path(testing_support::bin("kestrune-invoke")).parent_path();
    for (const char* name : {"kestrune-invoke", "kestrune-image-library.so", "kestrune-http.so"})
      fs::copy_file(origin / name, dir.path() / name);
    auto whole = bytes_of(origin / cut_module);
    write_bytes(dir.path() / cut_module, whole.substr(0, middle_of_code(whole)));
  }

  // Where a cut loses part of the module's code: the middle of its executable segment (what
  // follows the segments, such as debug information, is never mapped).
  static size_t middle_of_code(const std::string& module) {
    // Headers are copied out because the string's bytes need not be aligned for these structs.
    Elf64_Ehdr header;
    std::memcpy(&header, module.data(), sizeof header);
    for (unsigned i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment;
      std::memcpy(&segment, module.data() + header.e_phoff + i * sizeof segment, sizeof segment);
      // For a segment at offset 0x1000 with 0x3000 bytes in the file, the cut falls at 0x1000 +
      // 0x1800 = 0x2800.
      if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X))
        return segment.p_offset + segment.p_filesz / 2;
    }
    ADD_FAILURE() << "no code segment";
    return module.size() / 2;
  }

  // Runs in a process of its own, so a crash while loading a module shows in the result instead of
  // ending the tests. The database and data folder lie in the temporary folder, away from the
  // user's own.
  testing_support::ProcessResult run(const std::string& command, const json& args) const {
    return testing_support::run_process({program().string(), command, args.dump()},
                                        {"DATABASE_URL=" + (dir.path() / "a.sqlite").string(),
                                         "XDG_DATA_HOME=" + (dir.path() / "data").string()});
  }
};

TEST(DamagedInstallation, ModuleCutShortIsACannotLoadErrorNotACrash) {
  DamagedInstall images("kestrune-image-library.so");
  auto picture = images.dir.path() / "picture.png";
  // The picture is whole, so the error can come only from the module.
  save_detailed_picture(picture, 16);
  auto report = images.run("extract_dominant_color", {{"image_path", picture.string()}});
  EXPECT_EQ(report.exit_code, 1) << report.err;
  EXPECT_NE(report.err.find("cannot load the image library: "), std::string::npos) << report.err;

  // A request that cannot be sent answers false.
  DamagedInstall http("kestrune-http.so");
  auto ping = http.run("ping", {{"url", "http://127.0.0.1:9/"}});
  EXPECT_EQ(ping.exit_code, 0) << ping.err;
  // Other output may come first; the leading line break makes sure that false stands on a line of
  // its own.
  EXPECT_TRUE(ping.out.ends_with("\nfalse\n")) << ping.out << ping.err;
}

}  // namespace
