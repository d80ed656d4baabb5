// Mockup templates, the renderer and the mockup commands, through the commands, the database and
// the PNG files they leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "imaging/image_core.hpp"
#include "support/dispatch_call.hpp"
#include "support/image_files.hpp"
#include "support/png_files.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

namespace fs = std::filesystem;
using dispatch::json;
using imaging::image_core::Pixels;
using testing_support::call;
using testing_support::read_image;
using testing_support::write_image;

struct Rgb {
  unsigned r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// GoogleTest finds this operator by the argument's type and uses it to print both colours when an
// EXPECT_EQ fails; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Pixels rgb_image(uint32_t width, uint32_t height, const std::function<Rgb(uint32_t, uint32_t)>& at,
                 bool alpha = false) {
  Pixels like;
  like.bands = alpha ? 4 : 3;
  like.has_alpha = alpha;
  like.interpretation = VIPS_INTERPRETATION_sRGB;
  auto pixels = imaging::image_core::allocate_like(like, width, height);
  EXPECT_TRUE(pixels) << pixels.error();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      Rgb c = at(x, y);
      unsigned char* p = pixels->data.get() + (size_t{y} * width + x) * like.bands;
      p[0] = static_cast<unsigned char>(c.r);
      p[1] = static_cast<unsigned char>(c.g);
      p[2] = static_cast<unsigned char>(c.b);
      if (alpha) p[3] = 255;
    }
  return std::move(pixels).value();
}

void write_flat(const fs::path& path, uint32_t width, uint32_t height, Rgb colour) {
  write_image(path, rgb_image(width, height, [&](auto, auto) { return colour; }));
}

// Reads one byte for a sample and three samples, so the image must be 8-bit with at least three
// bands. A fourth band is ignored.
Rgb colour_at(const Pixels& p, uint32_t x, uint32_t y) {
  const unsigned char* s = p.data.get() + (size_t{y} * p.width + x) * p.bands;
  return {s[0], s[1], s[2]};
}

// Every pixel inside [x0,x1)x[y0,y1) is `inside`, every other one `outside`.
void expect_rectangle(const Pixels& p, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1,
                      Rgb inside, Rgb outside = kWhite) {
  size_t wrong = 0;
  std::string first;
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      Rgb c = colour_at(p, x, y);
      // The count goes up for wrong pixels alone, since && skips it for matching ones, and the
      // first of them has its place recorded. One failure is reported for an image however many
      // pixels differ. With x0 equal to x1 the rectangle is empty and the whole image must be the
      // outside colour.
      if (c != (in ? inside : outside) && wrong++ == 0) {
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  EXPECT_EQ(wrong, 0u) << "first wrong pixel at " << first;
}

json box(bool enable, int64_t x, int64_t y, int64_t width, int64_t height, int64_t angle) {
  return {{"enable", enable}, {"x", x},           {"y", y},
          {"width", width},   {"height", height}, {"angle", angle}};
}

// Drawn on the 1200-wide template, where box values double, this is 400x600 at (200, 100), with
// its centre at (400, 400).
const json kBox = box(true, 100, 50, 200, 300, 0);

// Gives a test its own output folder, a white 1200x800 template photo and helpers that work
// through the commands and through SQL. create_template and add_product fill the database,
// run_mockup renders, and image_urls shows which image rows are left.
class Mockups : public testing_support::MigratedDb {
 protected:
  void SetUp() override {
    MigratedDb::SetUp();
    out_ = dir_.path() / "out";
    fs::create_directories(out_);
    template_ = (dir_.path() / "white.png").string();
    write_flat(template_, 1200, 800, kWhite);
  }

  void exec(const std::string& sql) {
    auto c = connect();
    ASSERT_TRUE(c.exec(sql)) << sql;
  }

  // Quotes without escaping, so the value must hold no apostrophe: one would end the SQL literal
  // early.
  static std::string text(const std::string& s) { return "'" + s + "'"; }

  // The default colour goes with add_product's default "#000000": "#1D2951" is in class "#FFFFFF",
  // which is the class a "#000000" design asks for. So a run with mockup_id 0 can pick a template
  // made with the defaults for a product made with them. A refused command records a failure and
  // gives 0.
  int32_t create_template(const json& crop_list, const json& file_list,
                          const std::string& group = "G", const std::string& colour = "#1D2951",
                          const std::string& name = "T") {
    auto a = call("create_mockup_setting", json{{"name_value", name},
                                                {"background_color_value", colour},
                                                {"group_str_value", group},
                                                {"crop_list", crop_list},
                                                {"file_list", file_list}});
    EXPECT_TRUE(a.resolved) << a.error();
    return a.resolved ? a.value["id"].get<int32_t>() : 0;
  }

  // A product with the design as its link and as its one image row, as an import leaves it.
  void add_product(int32_t id, const std::string& title, const std::string& link,
                   const std::string& colour = "#000000") {
    // The design's own row is inserted here, ahead of any mockup row, so it comes first in
    // image_urls and adds one to the row counts the tests expect.
    exec("INSERT INTO products (id, title, link, design_color) VALUES (" + std::to_string(id) +
         ", " + text(title) + ", " + text(link) + ", " + text(colour) + ");" +
         "INSERT INTO images (product_id, url, is_featured) VALUES (" + std::to_string(id) + ", " +
         text(link) + ", 1)");
  }

  // The path depends on the size alone, so a second call with the same size gives the same path.
  // Tests use that to name the design again in an expected value.
  std::string red_design(uint32_t width, uint32_t height) {
    auto path =
        (dir_.path() / ("red-" + std::to_string(width) + "x" + std::to_string(height) + ".png"))
            .string();
    write_flat(path, width, height, kRed);
    return path;
  }

  struct Run {
    testing_support::Answered answer;
    std::string out, err;
  };
  Run run_mockup(int32_t product_id, int32_t mockup_id, const std::string& group = "G",
                 std::optional<fs::path> output = {}) {
    // Both streams are captured because the renderer reports through printed text: several
    // failures still resolve the command, with the reason on standard output. A capture must be
    // ended before the next one on the same stream begins.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With no output argument the run goes to out_. An empty path that is passed counts as given,
    // so it reaches the command as "".
    auto a = call("create_product_mockup", json{{"product_id", product_id},
                                                {"mockup_id", mockup_id},
                                                {"output_path", output.value_or(out_).string()},
                                                {"mockup_group_name", group}});
    std::string out = testing::internal::GetCapturedStdout();
    return {a, out, testing::internal::GetCapturedStderr()};
  }

  std::vector<std::string> image_urls(int32_t product_id) {
    // Ordering by id puts the design first and the mockups after it in box order, so tests can
    // compare the list as it stands.
    return column("SELECT url FROM images WHERE product_id = " + std::to_string(product_id) +
                  " ORDER BY id");
  }

  fs::path out_;
  std::string template_;
};

// ---- templates ----

TEST_F(Mockups, TemplateListsAreStoredCompactInFieldOrderWithoutOtherKeys) {
  struct Case {
    json crop_list, file_list;
    std::string crops, files;
  };
  // The first box arrives with an extra id, which must vanish. In the third case one box is a bare
  // array, read by position as enable, x, y, width, height, angle, and the other has its keys
  // reversed; both must be stored as objects in the one field order. In file names a quote stays
  // escaped and a slash does not get a backslash.
  const Case cases[] = {
      {json::array(), json::array(), "[]", "[]"},
      {json::parse(R"([{"id":7,"enable":true,"x":-10,"y":0,"width":5,"height":6,"angle":0}])"),
       json{"/a b/1.png", "/\"q\".png"},
       R"([{"enable":true,"x":-10,"y":0,"width":5,"height":6,"angle":0}])",
       R"(["/a b/1.png","/\"q\".png"])"},
      {json::parse(
           R"([[false,1,2,3,4,-45],{"angle":9,"height":8,"width":7,"y":6,"x":5,"enable":true}])"),
       json{"/t.png"},
       R"([{"enable":false,"x":1,"y":2,"width":3,"height":4,"angle":-45},)"
       R"({"enable":true,"x":5,"y":6,"width":7,"height":8,"angle":9}])",
       R"(["/t.png"])"},
  };
  for (const auto& c : cases) {
    auto a = call("create_mockup_setting", json{{"name_value", "N"},
                                                {"background_color_value", "#1D2951"},
                                                {"group_str_value", "G"},
                                                {"crop_list", c.crop_list},
                                                {"file_list", c.file_list}});
    ASSERT_TRUE(a.resolved) << a.error();
    EXPECT_EQ(a.value["crop_coordinates"], c.crops);
    EXPECT_EQ(a.value["mockup_files"], c.files);
    EXPECT_EQ(a.value["created_at"], a.value["updated_at"]);
    EXPECT_EQ(a.value["name"], "N");
    EXPECT_EQ(a.value["group_name"], "G");
    EXPECT_EQ(a.value["background_color"], "#1D2951");
    auto id = std::to_string(a.value["id"].get<int>());
    EXPECT_EQ(scalar("SELECT crop_coordinates FROM mockups WHERE id = " + id), c.crops);
    EXPECT_EQ(scalar("SELECT mockup_files FROM mockups WHERE id = " + id), c.files);
  }
}

TEST_F(Mockups, UndecodableCropListStoresNothing) {
  // In turn: a fraction, a missing angle, a number in place of the boolean, an x of 2^63, which is
  // one more than a signed 64-bit integer holds, and an array of five values where a box has six.
  const std::string bad_boxes[] = {
      R"({"enable":true,"x":10.5,"y":0,"width":5,"height":6,"angle":0})",
      R"({"enable":true,"x":1,"y":0,"width":5,"height":6})",
      R"({"enable":1,"x":1,"y":0,"width":5,"height":6,"angle":0})",
      R"({"enable":true,"x":9223372036854775808,"y":0,"width":5,"height":6,"angle":0})",
      R"([true,1,2,3,4])",
  };
  for (const auto& bad : bad_boxes) {
    // One argument object serves both commands. The update names a template that does not exist,
    // yet the error must be about crop_list, so decoding comes before the lookup.
    for (const char* command : {"create_mockup_setting", "update_mockup"}) {
      auto a = call(command, json{{"mockup_id", 1},
                                  {"name_value", "N"},
                                  {"background_color_value", ""},
                                  {"group_str_value", ""},
                                  {"crop_list", json::array({json::parse(bad)})},
                                  {"file_list", json::array()}});
      EXPECT_FALSE(a.resolved) << command << " " << bad;
      EXPECT_NE(a.error().find("invalid args `crop_list`"), std::string::npos) << a.error();
    }
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM mockups"), "0");
}

TEST_F(Mockups, UpdateReplacesTextsKeepsCreationTimeAndListPlace) {
  int32_t first = create_template(json::array(), json::array(), "G", "#FFFFFF", "first");
  // Backdated so that the later check on updated_at can tell the update from the creation: stored
  // times go down to the second, and both could fall in the same one. The second template is made
  // afterwards and keeps its real time.
  exec("UPDATE mockups SET created_at = '2020-01-01 00:00:00', updated_at = created_at");
  int32_t second = create_template(json::array(), json::array(), "G", "#FFFFFF", "second");

  auto a = call("update_mockup", json{{"mockup_id", first},
                                      {"name_value", "renamed"},
                                      {"background_color_value", "#000000"},
                                      {"group_str_value", "H"},
                                      {"crop_list", json::array({kBox})},
                                      {"file_list", json{"/x.png"}}});
  ASSERT_TRUE(a.resolved) << a.error();
  EXPECT_EQ(a.value["id"], first);
  EXPECT_EQ(a.value["name"], "renamed");
  EXPECT_EQ(a.value["group_name"], "H");
  EXPECT_EQ(a.value["background_color"], "#000000");
  EXPECT_EQ(a.value["crop_coordinates"],
            R"([{"enable":true,"x":100,"y":50,"width":200,"height":300,"angle":0}])");
  EXPECT_EQ(a.value["mockup_files"], R"(["/x.png"])");
  EXPECT_EQ(a.value["created_at"], "2020-01-01T00:00:00");
  EXPECT_NE(a.value["updated_at"], "2020-01-01T00:00:00");

  auto listed = call("query_mockup_settings", json::object());
  ASSERT_TRUE(listed.resolved);
  ASSERT_EQ(listed.value.size(), 2u);
  // The newer template leads the list. The updated one stays last although its updated_at is now
  // recent, so an update does not move a template.
  EXPECT_EQ(listed.value[0]["id"], second);
  EXPECT_EQ(listed.value[1]["id"], first);

  auto missing = call("update_mockup", json{{"mockup_id", 999},
                                            {"name_value", "x"},
                                            {"background_color_value", ""},
                                            {"group_str_value", ""},
                                            {"crop_list", json::array()},
                                            {"file_list", json::array()}});
  EXPECT_EQ(missing.error(), "Error updating merch metadata: Record not found");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM mockups"), "2");
}

TEST_F(Mockups, ReadsAndDeletesAnswerNullWhateverHappens) {
  int32_t id = create_template(json::array(), json::array());
  auto got = call("get_mockup_setting", json{{"id_value", id}});
  ASSERT_TRUE(got.resolved);
  EXPECT_EQ(got.value["id"], id);

  // Order matters for the two calls with the real id: the template is deleted and then asked for
  // again, so that read answers null because the row has gone. The id 999 exists nowhere in the
  // database, and even storing a choice on an import process that is not there resolves with null.
  for (auto [command, args] : std::vector<std::pair<std::string, json>>{
           {"get_mockup_setting", {{"id_value", 999}}},
           {"delete_mockup", {{"mockup_id", 999}}},
           {"delete_image", {{"image_id", 999}}},
           {"delete_mockup", {{"mockup_id", id}}},
           {"get_mockup_setting", {{"id_value", id}}},
           {"update_mockup_setting_to_import_process",
            {{"import_process_id", 999},
             {"group_name", "G"},
             {"mockup_id", 3},
             {"output_folder", "/o"}}},
       }) {
    auto a = call(command, args);
    EXPECT_TRUE(a.resolved) << command << ": " << a.error();
    EXPECT_TRUE(a.value.is_null()) << command << ": " << a.value.dump();
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM mockups"), "0");
}

TEST_F(Mockups, DeleteImageRemovesOnlyTheRowAndTheChoiceIsStoredOnTheImportProcess) {
  auto design = red_design(10, 10);
  add_product(1, "P", design);
  auto id = scalar("SELECT id FROM images WHERE product_id = 1");
  auto a = call("delete_image", json{{"image_id", std::stoi(id)}});
  EXPECT_TRUE(a.resolved && a.value.is_null());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM images"), "0");
  EXPECT_TRUE(fs::exists(design));

  exec("INSERT INTO import_processes (id, note, import_path) VALUES (4, 'F', '/f')");
  auto stored = call("update_mockup_setting_to_import_process", json{{"import_process_id", 4},
                                                                     {"group_name", "Tees"},
                                                                     {"mockup_id", 12},
                                                                     {"output_folder", "/out"}});
  EXPECT_TRUE(stored.resolved && stored.value.is_null()) << stored.error();
  EXPECT_EQ(column("SELECT mockup_group_name || '|' || mockup_id || '|' || mockup_output_folder "
                   "FROM import_processes WHERE id = 4"),
            std::vector<std::string>{"Tees|12|/out"});
}

// ---- the renderer ----

TEST_F(Mockups, DesignFitsTheBoxByOrientationInTheNextFreeTitleFolder) {
  // The column bounds come before the row bounds, as in expect_rectangle's parameters. The
  // 1000x500 design becomes 400x200, centred down at 100 + (600 - 200) / 2 = 300; the 500x1000 one
  // becomes 300x600, centred across at 200 + (400 - 300) / 2 = 250.
  struct Case {
    uint32_t width, height;
    uint32_t x0, x1, y0, y1;
  };
  // Box 400x600 at (200,100) on a 1200-pixel template (scale 2).
  const Case cases[] = {{1000, 500, 200, 600, 300, 500}, {500, 1000, 250, 550, 100, 700}};
  int32_t product = 1;
  for (const auto& c : cases) {
    // Tee and Tee (1) are already taken, so the run has to settle on Tee (2). The title has blanks
    // around it and the folder must not.
    fs::remove_all(out_);
    fs::create_directories(out_ / "Tee");
    fs::create_directories(out_ / "Tee (1)");
    exec("DELETE FROM images; DELETE FROM products");
    add_product(product, " Tee ", red_design(c.width, c.height));
    int32_t mockup = create_template(json::array({kBox}), json{template_});

    auto run = run_mockup(product, mockup);
    ASSERT_TRUE(run.answer.resolved) << run.answer.error();
    EXPECT_TRUE(run.answer.value.is_null());
    auto file = out_ / "Tee (2)" / "1.png";
    ASSERT_TRUE(fs::exists(file)) << run.out << run.err;
    Pixels result = read_image(file);
    EXPECT_EQ(result.width, 1200u);
    EXPECT_EQ(result.height, 800u);
    expect_rectangle(result, c.x0, c.x1, c.y0, c.y1, kRed);
    EXPECT_EQ(column("SELECT url || '|' || is_featured FROM images WHERE url <> "
                     "(SELECT link FROM products WHERE id = " +
                     std::to_string(product) + ")"),
              std::vector<std::string>{file.string() + "|0"});
    ++product;
  }
}

TEST_F(Mockups, RotatedBoxTurnsTheDesignClockwiseAboutTheBoxCentre) {
  auto design = (dir_.path() / "red-blue.png").string();
  // Scaled to 400x200 and turned a quarter clockwise, the design stands at x 300 to 500 and y 200
  // to 600 with its red half above the centre (400, 400). The point (250, 400) is inside the box
  // and would be covered if the angle were ignored.
  write_image(design,
              rgb_image(1000, 500, [](uint32_t x, uint32_t) { return x < 500 ? kRed : kBlue; }));
  add_product(1, "Tee", design);
  int32_t id = create_template(json::array({box(true, 100, 50, 200, 300, 90)}), json{template_});
  auto run = run_mockup(1, id);
  ASSERT_TRUE(run.answer.resolved) << run.answer.error();
  Pixels result = read_image(out_ / "Tee" / "1.png");
  EXPECT_EQ(colour_at(result, 400, 300), kRed);
  EXPECT_EQ(colour_at(result, 400, 500), kBlue);
  EXPECT_EQ(colour_at(result, 250, 400), kWhite);
}

TEST_F(Mockups, BoxesAreNumberedByPlaceSkippingDisabledOnesAndStoppingWhereFilesEnd) {
  add_product(1, "Tee", red_design(100, 100));
  // Five boxes against three files. Box 1 takes the first, the disabled box 2 uses up the second
  // without drawing, and box 3 takes the third, so the outputs are 1.png and 3.png. Box 4 finds no
  // file and the drawing ends there, without an error.
  json boxes = json::array({kBox, box(false, 0, 0, 10, 10, 0), kBox, kBox, kBox});
  // A photo named without an image extension is read by its content.
  auto photo = (dir_.path() / "0b7e4d1c.photo").string();
  fs::copy_file(template_, photo);
  create_template(boxes, json{template_, template_, photo});

  auto run = run_mockup(1, 0);
  ASSERT_TRUE(run.answer.resolved) << run.answer.error();
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(out_ / "Tee"))
    written.insert(entry.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"1.png", "3.png"}));
  auto folder = (out_ / "Tee").string();
  EXPECT_EQ(image_urls(1),
            (std::vector<std::string>{red_design(100, 100), folder + "/1.png", folder + "/3.png"}));
  // The whole of standard output is compared, so wording, order and line ends are part of the
  // contract. The printed index counts from 0 (0 and 2) while the file names count from 1.
  const std::string expected_out =
      "Mockup: \"T\"\n"
      "len '5'.\n" +
      template_ + "\n0\nProcessing with angle: 0\n" + "Mockup image created successfully at '" +
      folder + "/1.png'\nMockup image created successfully at '" + folder + "/1.png'.\n" +
      "crop.enable == false\n" + photo + "\n2\nProcessing with angle: 0\n" +
      "Mockup image created successfully at '" + folder +
      "/3.png'\nMockup image created successfully at '" + folder + "/3.png'.\n" + "Design link: '" +
      red_design(100, 100) + "'.\n" + "Mockup file: '" + boxes.dump() + "'.\n" +
      "Mockup created successfully.\n";
  EXPECT_EQ(run.out, expected_out);
}

TEST_F(Mockups, FailuresEndTheRunWithTheirTextsAndKeepEarlierFiles) {
  auto design = red_design(100, 50);
  auto broken = (dir_.path() / "broken.png").string();
  { std::ofstream(broken) << "not an image"; }
  // In the first case the second file cannot be opened after the first box has been drawn, so
  // 1.png and its row stay. The third asks for a box of 400,000 x 400,000 pixels on this template.
  // The command resolves in all four; the last printed line tells what happened.
  struct Case {
    std::string link;
    json boxes, files;
    std::string answer_start;  // the printed result line
    std::vector<std::string> files_left;
    std::string printed;  // also on standard output
  };
  const Case cases[] = {
      {design,
       json::array({kBox, kBox}),
       json{template_, broken},
       "Failed to open image 1: ",
       {"1.png"},
       ""},
      {broken,
       json::array({kBox}),
       json{template_},
       "Error creating mockup image: Failed to open design_image: ",
       {},
       "Mockup image__ error: 'Failed to open design_image: "},
      {design,
       json::array({box(true, 0, 0, 200000, 200000, 0)}),
       json{template_},
       "Error creating mockup image: ",
       {},
       "Mockup image__ error: '"},
      {"", json::array({kBox}), json{template_}, "Design link is empty.", {}, ""},
  };
  int32_t product = 1;
  for (const auto& c : cases) {
    // Not made again here: the renderer creates the folder when it needs one. The last case has an
    // empty link, so the absence of out_ at the end shows that it stopped before that.
    fs::remove_all(out_);
    add_product(product, "Tee", c.link);
    auto group = "F" + std::to_string(product);
    create_template(c.boxes, c.files, group);
    auto run = run_mockup(product, 0, group);
    ASSERT_TRUE(run.answer.resolved) << run.answer.error();
    // The text ends in a line break, so the search starts at the character before it and finds the
    // end of the line before the last. If there is just one line, rfind gives npos and adding 1
    // wraps to 0, which takes the whole text.
    auto last_line = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_EQ(last_line.rfind(c.answer_start, 0), 0u) << run.out;
    EXPECT_NE(run.out.find(c.printed), std::string::npos) << run.out;
    std::vector<std::string> left;
    if (fs::exists(out_ / "Tee"))
      for (const auto& entry : fs::directory_iterator(out_ / "Tee"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, c.files_left) << run.out;
    EXPECT_EQ(image_urls(product).size(), 1 + c.files_left.size());
    ++product;
  }
  EXPECT_FALSE(fs::exists(out_)) << "an empty link makes no folder";
}

TEST_F(Mockups, ZeroSizedBoxWritesTheTemplateUnchangedAndAJpegTemplateStaysRgb) {
  auto jpeg = (dir_.path() / "white.jpg").string();
  {
    auto white = rgb_image(600, 400, [](auto, auto) { return kWhite; });
    // vips uses the caller's buffer without copying it, so white has to live until the image is
    // saved and released. The block keeps both to this step.
    VipsImage* image = vips_image_new_from_memory(white.data.get(), white.byte_count(), 600, 400, 3,
                                                  VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(vips_jpegsave(image, jpeg.c_str(), "Q", 100, nullptr), 0);
    g_object_unref(image);
  }
  add_product(1, "Tee", red_design(100, 50));
  // A box without area is not skipped: its file is written and recorded, holding the bare
  // template. With the JPEG's box that makes three mockup rows, four with the design's.
  int32_t id =
      create_template(json::array({box(true, 10, 10, 0, 50, 0), box(true, 10, 10, 50, -5, 0),
                                   box(true, 0, 0, 100, 100, 0)}),
                      json{template_, template_, jpeg});
  auto run = run_mockup(1, id);
  ASSERT_TRUE(run.answer.resolved);
  for (const char* name : {"1.png", "2.png"}) {
    Pixels unchanged = read_image(out_ / "Tee" / name);
    expect_rectangle(unchanged, 0, 0, 0, 0, kWhite);
  }
  Pixels rgb = read_image(out_ / "Tee" / "3.png");
  EXPECT_EQ(rgb.bands, 3u);
  EXPECT_FALSE(rgb.has_alpha);
  // The JPEG is 600 wide, so the scale is 1 and the 100x50 design lies at y 25 to 75; (50, 50) is
  // its centre.
  EXPECT_EQ(colour_at(rgb, 50, 50), kRed);
  EXPECT_EQ(image_urls(1).size(), 4u);
}

TEST_F(Mockups, CmykJpegTemplatesAndDesignsArePastedInTheirRgbColours) {
  auto cmyk_template = dir_.path() / "cmyk-template.jpg";
  testing_support::write_cmyk_jpeg(cmyk_template, 1200, 800, {200, 220, 240});
  auto cmyk_design = dir_.path() / "cmyk-design.jpg";
  testing_support::write_cmyk_jpeg(cmyk_design, 1000, 500, {255, 0, 0});
  // The wanted colour is read back from the JPEG file itself with the library's conversion,
  // because the trip through CMYK and JPEG may not return the exact colour given to the writer.
  const auto library_rgb = [](const fs::path& path, unsigned x, unsigned y) {
    auto c = testing_support::library_srgb_at(path, x, y);
    return Rgb{c[0], c[1], c[2]};
  };
  struct Case {
    const char* what;
    std::string design, template_file;
    Rgb inside, outside;  // the pasted design and the template around it
  };
  const Case cases[] = {
      {"CMYK template, RGB design", red_design(1000, 500), cmyk_template.string(), kRed,
       library_rgb(cmyk_template, 50, 50)},
      {"RGB template, CMYK design", cmyk_design.string(), template_,
       library_rgb(cmyk_design, 500, 250), kWhite},
  };
  int32_t product = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    add_product(product, "Tee", c.design);
    auto run = run_mockup(product, create_template(json::array({kBox}), json{c.template_file}));
    ASSERT_TRUE(run.answer.resolved) << run.answer.error();
    auto file = out_ / "Tee" / "1.png";
    // A PNG opens with an 8-byte signature, the 4-byte length and 4-byte type of IHDR, then 4
    // bytes each of width and height. Byte 24 is therefore the bit depth and byte 25 the colour
    // type, read from the file so that no decoder's conversion can hide them.
    std::string header(26, '\0');
    std::ifstream(file, std::ios::binary).read(header.data(), 26);
    EXPECT_EQ(int(header[24]), 8) << "bit depth";
    EXPECT_EQ(int(header[25]), 2) << "colour type: RGB";
    Pixels mockup = read_image(file);
    for (auto [at, want] :
         {std::pair{std::pair{400u, 400u}, c.inside}, std::pair{std::pair{50u, 50u}, c.outside}}) {
      // (400, 400) is the middle of the paste and (50, 50) lies outside the box. A channel may be
      // off by 3, which leaves room for rounding in the colour conversion.
      Rgb got = colour_at(mockup, at.first, at.second);
      EXPECT_NEAR(int(got.r), int(want.r), 3) << got << " at " << at.first << "," << at.second;
      EXPECT_NEAR(int(got.g), int(want.g), 3) << got << " at " << at.first << "," << at.second;
      EXPECT_NEAR(int(got.b), int(want.b), 3) << got << " at " << at.first << "," << at.second;
    }
    ++product;
  }
}

TEST_F(Mockups, OnlyRegularImageFilesOpenAsDesignsAndTemplates) {
  // An SVG that would pull another local file into the picture, and a FIFO nobody writes to.
  auto svg = (dir_.path() / "svg.png").string();
  // The stream is a temporary, destroyed at the end of the statement, so the file is complete
  // before any run reads it. Its .png name does not help: the content decides, and the error says
  // the format is unknown.
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"400\">"
                        "<image href=\"" +
                            template_ + "\" width=\"600\" height=\"400\"/></svg>";
  auto fifo = (dir_.path() / "fifo.png").string();
  // A plain open of a FIFO for reading blocks until somebody writes to it, so code that did that
  // would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto design = red_design(100, 50);
  struct Case {
    std::string design, template_file, result;
  };
  const Case cases[] = {
      {svg, template_,
       "Error creating mockup image: Failed to open design_image: not a known image format"},
      {fifo, template_,
       "Error creating mockup image: Failed to open design_image: not a regular file"},
      {design, svg, "Failed to open image 1: not a known image format"},
      {design, fifo, "Failed to open image 1: not a regular file"},
  };
  int32_t product = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.design + " on " + c.template_file);
    fs::remove_all(out_);
    add_product(product, "Tee", c.design);
    auto group = "U" + std::to_string(product);
    create_template(json::array({kBox}), json{c.template_file}, group);
    auto run = run_mockup(product, 0, group);
    ASSERT_TRUE(run.answer.resolved) << run.answer.error();
    // The line breaks on both sides demand the whole line, so no extra library text may follow the
    // reason.
    EXPECT_NE(run.out.find("\n" + c.result + "\n"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(out_ / "Tee" / "1.png"));
    ++product;
  }
}

TEST_F(Mockups, TitleBecomesOneFolderDirectlyInsideTheOutputFolder) {
  struct Case {
    std::string title, folder;
  };
  // A slash becomes an underscore and a backslash stays. The plain forms of "" and ".." would name
  // the output folder itself and its parent, both of which exist, so the numbered names are used.
  const Case cases[] = {
      {"../up/../x", ".._up_.._x"}, {"a\\b", "a\\b"}, {"", " (1)"}, {"..", ".. (1)"}};
  int32_t product = 1;
  for (const auto& c : cases) {
    add_product(product, c.title, red_design(10, 10));
    int32_t id = create_template(json::array({kBox}), json{template_});
    auto run = run_mockup(product, id);
    ASSERT_TRUE(run.answer.resolved);
    EXPECT_TRUE(fs::exists(out_ / c.folder / "1.png")) << c.title << "\n" << run.out;
    ++product;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "up"));

  // A name taken by a link to nowhere is not free: the next number is.
  fs::create_symlink(dir_.path() / "nowhere", out_ / "Dangling");
  // exists() follows links and says no for a dangling one, so a check built on it would take the
  // name as free. The four templates made above are alike, so mockup_id 0 may pick any of them.
  add_product(98, "Dangling", red_design(10, 10));
  ASSERT_TRUE(run_mockup(98, 0).answer.resolved);
  EXPECT_TRUE(fs::exists(out_ / "Dangling (1)" / "1.png"));
  EXPECT_FALSE(fs::exists(dir_.path() / "nowhere"));

  // An output folder that cannot be made: the error text, and no rows.
  std::ofstream(dir_.path() / "file") << "x";
  exec("DELETE FROM images");
  add_product(99, "T", red_design(10, 10));
  // A regular file takes the place of the output folder, so no folder can be made beneath it. The
  // command still resolves and the failure is told in the printed text.
  auto failed = run_mockup(99, 0, "G", dir_.path() / "file");
  ASSERT_TRUE(failed.answer.resolved);
  EXPECT_NE(failed.out.find("\nError creating folder: Error creating directory: "),
            std::string::npos)
      << failed.out;
  EXPECT_EQ(image_urls(99).size(), 1u);
}

TEST_F(Mockups, UnreadableStoredListsArePrintedAndTheRunGoesOn) {
  add_product(1, "Tee", red_design(10, 10));
  // Written straight into the table, since the commands encode the lists themselves. The boxes
  // name x twice and the file list is not JSON at all. The run goes on as if both were empty.
  exec(R"sql(INSERT INTO mockups (name, group_name, background_color, crop_coordinates,
               mockup_files, created_at, updated_at)
             VALUES ('T', 'G', '#1D2951',
               '[{"enable":true,"x":1,"x":2,"y":0,"width":5,"height":6,"angle":0}]',
               'not json', '2024-01-01 00:00:00', '2024-01-01 00:00:00'))sql");
  auto run = run_mockup(1, 0);
  ASSERT_TRUE(run.answer.resolved);
  EXPECT_NE(run.err.find("Error deserializing: duplicate field `x`\n"), std::string::npos)
      << run.err;
  // The first and last places differ, so the message was printed at least twice: both lists were
  // reported.
  EXPECT_NE(run.err.find("Error deserializing: "), run.err.rfind("Error deserializing: "));
  EXPECT_NE(run.out.find("len '0'.\n"), std::string::npos);
  EXPECT_NE(run.out.find("Mockup created successfully.\n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(out_ / "Tee"));
}

// ---- the mockup commands ----

TEST_F(Mockups, RandomChoiceKeepsToTheDesignsBackgroundClass) {
  // "#FFFFFF" is in class "#000000", "#1D2951" in class "#FFFFFF"; the two boxes differ in place.
  create_template(json::array({box(true, 0, 0, 100, 100, 0)}), json{template_}, "G", "#FFFFFF");
  // Lands at 300 * 2 = 600, the first one at 0, so the column of the paste tells which template
  // was drawn. The third template's group differs from this one in letter case alone.
  create_template(json::array({box(true, 300, 0, 100, 100, 0)}), json{template_}, "G", "#1D2951");
  create_template(json::array({kBox}), json{template_}, "g", "#1D2951");
  struct Case {
    std::string colour;
    uint32_t x;  // where the design lands
  };
  // A design goes with templates of its own class: "#000000" is of class "#FFFFFF", like
  // "#1D2951", and lands at 600. Text that is no colour is treated in the same way.
  for (const Case& c : {Case{"#000000", 600}, Case{"#FFFFFF", 0}, Case{"not a colour", 600}}) {
    exec("DELETE FROM images; DELETE FROM products");
    add_product(1, "Tee", red_design(10, 10), c.colour);
    // The choice is random, so one round proves little. If the class were ignored and both
    // templates were equally likely, four right picks in a row would come up once in 16.
    for (int round = 0; round < 4; ++round) {
      fs::remove_all(out_);
      auto run = run_mockup(1, 0);
      ASSERT_TRUE(run.answer.resolved) << run.answer.error();
      // Only the two templates of "G" exactly; the one of "g" is not listed.
      EXPECT_EQ(run.out.rfind("Mockup: \"T\"\nMockup: \"T\"\n", 0), 0u) << run.out;
      // One listing line is 12 characters, so a search from 24 starts behind the two expected ones
      // and would find a third.
      EXPECT_EQ(run.out.find("Mockup: ", 24), std::string::npos) << run.out;
      Pixels result = read_image(out_ / "Tee" / "1.png");
      EXPECT_EQ(colour_at(result, c.x + 100, 100), kRed) << c.colour;
    }
  }
}

TEST_F(Mockups, ASecondRunReplacesTheFirstRunsRowsButNotItsFiles) {
  auto design = red_design(10, 10);
  add_product(1, "Tee", design);
  int32_t id = create_template(json::array({kBox, kBox}), json{template_, template_});
  ASSERT_TRUE(run_mockup(1, id).answer.resolved);
  auto first_ids = column("SELECT id FROM images WHERE url <> " + text(design) + " ORDER BY id");
  ASSERT_EQ(first_ids.size(), 2u);

  auto second = run_mockup(1, id);
  ASSERT_TRUE(second.answer.resolved);
  // The prefix fixes the order: the template is listed, then the earlier rows are deleted by id in
  // ascending order. The files of the first run keep the folder Tee, which pushes the second run
  // into Tee (1).
  EXPECT_EQ(second.out.rfind("Mockup: \"T\"\nDeleting image: " + first_ids[0] +
                                 "\nDeleting image: " + first_ids[1] + "\n",
                             0),
            0u)
      << second.out;
  EXPECT_TRUE(fs::exists(out_ / "Tee" / "1.png"));
  EXPECT_TRUE(fs::exists(out_ / "Tee" / "2.png"));
  auto folder = (out_ / "Tee (1)").string();
  EXPECT_EQ(image_urls(1),
            (std::vector<std::string>{design, folder + "/1.png", folder + "/2.png"}));
}

TEST_F(Mockups, AFailedRenderKeepsTheEarlierMockupRows) {
  auto design = red_design(10, 10);
  add_product(1, "Tee", design);
  int32_t id = create_template(json::array({kBox}), json{template_});
  ASSERT_TRUE(run_mockup(1, id).answer.resolved);
  auto first = image_urls(1);
  ASSERT_EQ(first.size(), 2u);

  // A file where the output folder should be: no run folder can be made under it.
  auto blocked = dir_.path() / "blocked";
  { std::ofstream(blocked) << "a file"; }
  // Both ways of choosing are tried, by id and from the group. The run resolves although nothing
  // could be written, so the answer does not tell; the unchanged rows are what shows that the old
  // mockups were kept.
  for (int32_t mockup_id : {id, 0}) {
    auto run = run_mockup(1, mockup_id, "G", blocked);
    ASSERT_TRUE(run.answer.resolved) << run.answer.error();
    EXPECT_EQ(image_urls(1), first) << "template " << mockup_id << ": " << run.out;
  }

  auto replaced = run_mockup(1, id);
  ASSERT_TRUE(replaced.answer.resolved);
  auto now = image_urls(1);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], design);
  EXPECT_NE(now[1], first[1]) << "a render that works replaces the earlier rows";
}

TEST_F(Mockups, WithoutATemplateToRenderEveryImageStaysAndTheAnswerSaysWhy) {
  auto design = red_design(10, 10);
  add_product(1, "Tee", design);
  // The rows that could be lost are an old mockup and one whose url is the design link with a
  // blank added. The product is put in import process 5 so that the batch command meets the same
  // rows.
  exec("INSERT INTO images (product_id, url) VALUES (1, '/old/1.png'), (1, " + text(design + " ") +
       ");"
       "INSERT INTO import_processes (id, note, import_path) VALUES (5, 'F', '/f');"
       "INSERT INTO product_import_processes (import_process_id, product_id) VALUES (5, 1)");
  const auto before = image_urls(1);
  // Class "#000000" only; the product's "#000000" design is of class "#FFFFFF".
  int32_t id = create_template(json::array({kBox}), json{template_}, "G", "#FFFFFF");
  struct Case {
    int32_t mockup_id;
    std::string group, why;
  };
  // In turn: no choice at all, an id past the one template, a group with no templates, and a group
  // whose single template is of the wrong class.
  const Case cases[] = {
      {0, "", "no mockup group or template was chosen"},
      {id + 1, "G", "the mockup template " + std::to_string(id + 1) + " does not exist"},
      {0, "none", "the mockup group \"none\" has no templates"},
      {0, "G", "the mockup group \"G\" has no template for designs of background class #FFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The single run and the batch must agree: both reject with the reason and leave the rows and
    // the disk alone. A rejection, not a printed line, is what sets these cases apart from the
    // render failures, which resolve.
    auto single = run_mockup(1, c.mockup_id, c.group);
    testing::internal::CaptureStdout();
    auto batch =
        call("create_mockup_images_for_import_process", json{{"import_process_id", 5},
                                                             {"group", c.group},
                                                             {"mockup_id", c.mockup_id},
                                                             {"output_path", out_.string()}});
    testing::internal::GetCapturedStdout();
    for (const auto& answer : {single.answer, batch}) {
      ASSERT_FALSE(answer.resolved);
      EXPECT_NE(answer.error().find(c.why + "; the earlier mockup images stay"), std::string::npos)
          << answer.error();
    }
    EXPECT_EQ(image_urls(1), before);
    EXPECT_FALSE(fs::exists(out_ / "Tee"));
  }
}

TEST_F(Mockups, ABatchDrawsTheProductsWithATemplateOfTheirClassAndKeepsTheOthersImages) {
  create_template(json::array({kBox}), json{template_}, "G", "#FFFFFF");
  add_product(1, "Light", red_design(10, 10), "#FFFFFF");  // class "#000000": has a template
  add_product(2, "Dark", red_design(10, 10), "#000000");   // class "#FFFFFF": has none
  exec(
      "INSERT INTO images (product_id, url) VALUES (1, '/old/light.png'), (2, '/old/dark.png');"
      "INSERT INTO import_processes (id, note, import_path) VALUES (5, 'F', '/f');"
      "INSERT INTO product_import_processes (import_process_id, product_id) VALUES (5, 1), (5, 2)");
  const auto dark_before = image_urls(2);
  testing::internal::CaptureStdout();
  auto answer =
      call("create_mockup_images_for_import_process", json{{"import_process_id", 5},
                                                           {"group", "G"},
                                                           {"mockup_id", 0},
                                                           {"output_path", out_.string()}});
  auto out = testing::internal::GetCapturedStdout();
  // The batch resolves although product 2 got nothing: a template for one of its products is
  // enough here, and the other product is named in the output.
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_EQ(image_urls(1)[1], (out_ / "Light" / "1.png").string());
  EXPECT_EQ(image_urls(1).size(), 2u);
  EXPECT_EQ(image_urls(2), dark_before);
  EXPECT_FALSE(fs::exists(out_ / "Dark"));
  EXPECT_NE(out.find("No mockup for product 2: "), std::string::npos) << out;
}

// Takes away what a run that wrongly wrote at the file system root left there: "{title}" and
// its numbered neighbours.
void remove_from_root(const std::string& title) {
  // The error code keeps an unreadable root or a failed removal from throwing.
  std::error_code ignored;
  // Collected first and removed afterwards, because whether an iterator sees changes made to its
  // folder during the walk is not specified.
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator("/", ignored)) {
    if (entry.path().filename().string().rfind(title, 0) == 0) left.push_back(entry.path());
  }
  for (const auto& path : left) fs::remove_all(path, ignored);
}

TEST_F(Mockups, WithoutAnOutputFolderNothingIsWrittenAnywhere) {
  // A title no other folder at the file system root has.
  const std::string title = "kestrune-mockup-without-folder-" + dir_.path().filename().string();
  // Where a folder would appear if the empty output path were joined to the title with a slash.
  // The title carries the temporary folder's name because remove_from_root deletes whatever at the
  // root begins with it; a short or common title would match folders that do not belong to the
  // test.
  const fs::path at_root = fs::path("/") / title;
  add_product(1, title, red_design(10, 10));
  exec(
      "INSERT INTO images (product_id, url) VALUES (1, '/old/1.png');"
      "INSERT INTO import_processes (id, note, import_path) VALUES (5, 'F', '/f');"
      "INSERT INTO product_import_processes (import_process_id, product_id) VALUES (5, 1)");
  const auto before = image_urls(1);
  int32_t id = create_template(json::array({kBox}), json{template_}, "G", "#1D2951");
  for (int32_t mockup_id : {id, 0}) {
    SCOPED_TRACE(mockup_id);
    auto single = run_mockup(1, mockup_id, "G", fs::path());
    testing::internal::CaptureStdout();
    auto batch = call("create_mockup_images_for_import_process", json{{"import_process_id", 5},
                                                                      {"group", "G"},
                                                                      {"mockup_id", mockup_id},
                                                                      {"output_path", ""}});
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(at_root));
    // Runs after the check above and before an ASSERT below can leave the test, so whatever was
    // written by mistake is noticed and then removed.
    remove_from_root(title);
    for (const auto& answer : {single.answer, batch}) {
      ASSERT_FALSE(answer.resolved);
      EXPECT_EQ(answer.error(), "No output folder was chosen for the mockups; nothing was written");
    }
    EXPECT_EQ(image_urls(1), before);
  }
}

TEST_F(Mockups, AGreyTemplateGivesAColourMockupThatKeepsTheDesignsColours) {
  // A tee photographed in grey: light grey cloth, half-transparent where the photo has alpha.
  struct Case {
    const char* what;
    uint32_t bands;
    bool sixteen_bit;
    int png_colour_type;  // 2 RGB, 6 RGB with alpha
  };
  const Case cases[] = {
      {"grey 8-bit", 1, false, 2},
      {"grey and alpha 8-bit", 2, false, 6},
      {"grey 16-bit", 1, true, 2},
      {"grey and alpha 16-bit", 2, true, 6},
  };
  auto navy = (dir_.path() / "navy.png").string();
  write_flat(navy, 100, 50, Rgb{0, 0, 128});
  int32_t product = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels like;
    like.bands = c.bands;
    like.sixteen_bit = c.sixteen_bit;
    like.has_alpha = c.bands == 2;
    like.interpretation = c.sixteen_bit ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
    auto grey = imaging::image_core::allocate_like(like, 1200, 800);
    ASSERT_TRUE(grey) << grey.error();
    const unsigned full = c.sixteen_bit ? 65535 : 255;
    for (size_t i = 0; i < grey->sample_count(); ++i) {
      // The samples of a two-band image alternate grey and alpha, so odd indexes are alpha. In 8
      // bits the values are 200 and 127; in 16 bits, 65535 / 255 * 200 = 51400 and 32767, which
      // come back as 200 and 127 in the 8-bit mockup.
      const unsigned v = (c.bands == 2 && i % 2 == 1) ? full / 2 : full / 255 * 200;
      if (c.sixteen_bit)
        reinterpret_cast<uint16_t*>(grey->data.get())[i] = static_cast<uint16_t>(v);
      else
        grey->data.get()[i] = static_cast<unsigned char>(v);
    }
    auto photo = dir_.path() / ("grey-" + std::to_string(product) + ".png");
    write_image(photo, *grey);

    fs::remove_all(out_);
    add_product(product, "Tee", navy);
    auto run = run_mockup(product, create_template(json::array({kBox}), json{photo.string()}));
    ASSERT_TRUE(run.answer.resolved) << run.answer.error();
    auto file = out_ / "Tee" / "1.png";
    std::string header(26, '\0');
    std::ifstream(file, std::ios::binary).read(header.data(), 26);
    // The mockup is 8-bit even from a 16-bit photo, unlike compose_box on its own, which keeps the
    // depth of the canvas it gets.
    EXPECT_EQ(int(header[24]), 8) << "bit depth";
    EXPECT_EQ(int(header[25]), c.png_colour_type) << "colour type";
    Pixels mockup = read_image(file);
    ASSERT_GE(mockup.bands, 3u);
    // Navy would turn into its grey value if the design were pasted into a grey image, which is
    // what compose_box does with a grey canvas. So the template has to be widened to colour before
    // the paste.
    EXPECT_EQ(colour_at(mockup, 400, 400), (Rgb{0, 0, 128}));
    EXPECT_EQ(colour_at(mockup, 50, 50), (Rgb{200, 200, 200}));
    if (mockup.has_alpha) {
      const auto alpha_at = [&](uint32_t x, uint32_t y) {
        return int(mockup.data.get()[(size_t{y} * mockup.width + x) * mockup.bands + 3]);
      };
      EXPECT_EQ(alpha_at(400, 400), 255);
      EXPECT_EQ(alpha_at(50, 50), 127);
    }
    ++product;
  }
}

TEST_F(Mockups, OnlyAMissingProductOrAProductWithImagesButNoLinkIsAnError) {
  int32_t id = create_template(json::array({kBox}), json{template_});
  auto missing = run_mockup(42, id);
  EXPECT_FALSE(missing.answer.resolved);
  EXPECT_FALSE(missing.answer.error().empty());

  // Product 7 has an image and no link, so the command rejects and its row stays; product 8 below
  // lacks both, gets as far as the renderer and resolves with a printed line.
  exec(
      "INSERT INTO products (id, title) VALUES (7, 'No link');"
      "INSERT INTO images (product_id, url) VALUES (7, '/a.png')");
  auto no_link = run_mockup(7, id);
  EXPECT_FALSE(no_link.answer.resolved);
  EXPECT_EQ(image_urls(7), std::vector<std::string>{"/a.png"});

  // Without images a missing link is only the renderer's "Design link is empty.".
  exec("INSERT INTO products (id, title) VALUES (8, 'Bare')");
  auto bare = run_mockup(8, 0);
  EXPECT_TRUE(bare.answer.resolved);
  EXPECT_NE(bare.out.find("Design link is empty.\n"), std::string::npos);
}

TEST_F(Mockups, EveryBoxOfEveryProductInABatchIsDrawnOnTheUntouchedPhoto) {
  // Two boxes on one photo in different places, two products: each file shows its own paste
  // only, however the photo is kept from one box and product to the next.
  int32_t id =
      create_template(json::array({box(true, 0, 0, 100, 100, 0), box(true, 300, 200, 100, 100, 0)}),
                      json{template_, template_});
  add_product(1, "One", red_design(10, 10));
  auto blue = (dir_.path() / "blue.png").string();
  write_flat(blue, 10, 10, kBlue);
  add_product(3, "Three", blue);
  exec(
      "INSERT INTO import_processes (id, note, import_path) VALUES (5, 'F', '/f');"
      "INSERT INTO product_import_processes (import_process_id, product_id) VALUES (5, 1), (5, 3)");
  testing::internal::CaptureStdout();
  auto answer =
      call("create_mockup_images_for_import_process", json{{"import_process_id", 5},
                                                           {"group", "G"},
                                                           {"mockup_id", id},
                                                           {"output_path", out_.string()}});
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer.resolved) << answer.error();
  // Scale 2: the boxes are 200x200 at (0,0) and at (600,400).
  for (auto [title, colour] : {std::pair{"One", kRed}, std::pair{"Three", kBlue}}) {
    SCOPED_TRACE(title);
    // A square design fills a square box, so the pasted area equals the box. The whole image is
    // looked at, so a paste left over from another box or product would count as wrong pixels
    // outside the rectangle.
    expect_rectangle(read_image(out_ / title / "1.png"), 0, 200, 0, 200, colour);
    expect_rectangle(read_image(out_ / title / "2.png"), 600, 800, 400, 600, colour);
  }
}

// A listener hears each product's design as its turn comes, then the counts: a product whose
// render fails counts as failed and the run goes on.
TEST_F(Mockups, ImportProcessTellsItsListenerEachDesignInTurnAndTheCountsBeforeItAnswers) {
  int32_t id = create_template(json::array({kBox}), json{template_});
  // The designs differ in size so that their file names differ, as the reports are told apart by
  // those names. Product 4 links to a file that was not written.
  add_product(1, "One", red_design(10, 10));
  add_product(3, "Three", red_design(12, 10));
  add_product(4, "Gone", (dir_.path() / "gone.png").string());
  exec(
      "INSERT INTO import_processes (id, note, import_path) VALUES (5, 'F', '/f');"
      "INSERT INTO product_import_processes (import_process_id, product_id) VALUES "
      "(5, 1), (5, 3), (5, 4)");
  testing::internal::CaptureStdout();
  auto tracked = testing_support::call_tracked("create_mockup_images_for_import_process",
                                               json{{"import_process_id", 5},
                                                    {"group", "G"},
                                                    {"mockup_id", id},
                                                    {"output_path", out_.string()}});
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(tracked.answer.resolved) << tracked.answer.error();
  std::vector<std::string> seen;
  for (const auto& r : tracked.reports) {
    seen.push_back(std::to_string(r.done) + "/" + std::to_string(r.found) + " " + r.current +
                   (r.finished ? " finished: " + std::to_string(r.succeeded) + " ok, " +
                                     std::to_string(r.failed) + " failed"
                               : ""));
  }
  // Products come highest id first, so the missing design of product 4 opens the run. done counts
  // finished products, failed ones among them, which is why the next report says 1/3. The first
  // report comes before any design and the last after all of them, and in both the name is empty.
  EXPECT_EQ(seen, (std::vector<std::string>{"0/3 ", "0/3 gone.png", "1/3 red-12x10.png",
                                            "2/3 red-10x10.png", "3/3  finished: 2 ok, 1 failed"}));
  // Equal counts mean that no report came after the answer, the finishing one included.
  EXPECT_EQ(tracked.reports_before_answer, tracked.reports.size());
}

TEST_F(Mockups, ImportProcessRendersItsProductsHighestIdFirstAndStopsAtABrokenOne) {
  int32_t id = create_template(json::array({kBox}), json{template_});
  add_product(1, "One", red_design(10, 10));
  add_product(3, "Three", red_design(10, 10));
  // Product 2 sits between the other two and has an image but no link, which makes its run an
  // error. With ids taken from the top, 3 is rendered, 2 stops the batch and 1 is not reached, so
  // its old row is still there.
  exec(
      "INSERT INTO images (product_id, url) VALUES (1, '/old.png');"
      "INSERT INTO products (id, title) VALUES (2, 'No link');"
      "INSERT INTO images (product_id, url) VALUES (2, '/b.png');"
      "INSERT INTO import_processes (id, note, import_path) VALUES (5, 'F', '/f'), (6, 'E', '/e');"
      "INSERT INTO product_import_processes (import_process_id, product_id) VALUES "
      "(5, 1), (5, 2), (5, 3)");
  auto batch = [&](int32_t process) {
    testing::internal::CaptureStdout();
    auto a = call("create_mockup_images_for_import_process", json{{"import_process_id", process},
                                                                  {"group", "G"},
                                                                  {"mockup_id", id},
                                                                  {"output_path", out_.string()}});
    return std::make_pair(a, testing::internal::GetCapturedStdout());
  };
  auto [answer, out] = batch(5);
  EXPECT_FALSE(answer.resolved);
  EXPECT_TRUE(fs::exists(out_ / "Three" / "1.png"));
  EXPECT_FALSE(fs::exists(out_ / "One"));
  EXPECT_EQ(image_urls(1).size(), 2u) << "product 1 comes after the broken one";
  EXPECT_EQ(image_urls(2), std::vector<std::string>{"/b.png"});

  auto [empty, listed] = batch(6);
  EXPECT_TRUE(empty.resolved && empty.value.is_null());
  EXPECT_EQ(listed, "Mockup: \"T\"\n");
}

}  // namespace
