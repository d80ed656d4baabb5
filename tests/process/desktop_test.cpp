// The desktop program from start to exit, under a private X server.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "core/base64.hpp"
#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "imaging/image_core.hpp"
#include "process/support.hpp"
#include "shell/assets.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

using json = nlohmann::json;
using namespace process_tests;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::run_process;
using testing_support::TempDir;

constexpr const char* kTitle = "Kestrune V2.0.0";
// How long the stand-in holds every server check before it answers.
constexpr auto kHeldCheck = 60s;
// Run in the page before its own script: one more server check, of its own, that waits for the
// stand-in's answer however long it is held.
constexpr const char* kHeldCheckScript = R"(addEventListener("DOMContentLoaded", () => {
  window.webkit.messageHandlers.kestrune.postMessage(JSON.stringify({
    cmd: "plugin:http|fetch",
    args: { url: "http://127.0.0.1:59978/api/v1/connect?held", method: "GET", timeout_ms: 120000 },
  }));
});
)";

TEST(Desktop, MissingUploadServerStopsStartUpBeforeTheDataDirectoryExists) {
  TempDir dir;
  fs::create_directory(dir.path() / "bin");
  fs::copy_file(bin("kestrune"), dir.path() / "bin" / "kestrune");
  auto data = dir.path() / "data";
  auto result = run_process({(dir.path() / "bin" / "kestrune").string()},
                            {"XDG_DATA_HOME=" + data.string(), "DISPLAY=:99999"});
  EXPECT_NE(result.exit_code, 0);
  EXPECT_EQ(result.out, "Kestrune API start\n");
  EXPECT_EQ(result.err.rfind("[Error] spawning api server process.: No such file or directory", 0),
            0u)
      << result.err;
  EXPECT_FALSE(fs::exists(data));
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

json read_log(const fs::path& file) {
  json entries = json::array();
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) entries.push_back(json::parse(line));
  return entries;
}

// Whether the stand-in has received a request for `path` with `query`, or with any query.
bool server_received(const fs::path& log_file, const std::string& path,
                     std::optional<std::string> query = std::nullopt) {
  for (const auto& entry : read_log(log_file))
    if (entry["path"] == path && (!query || entry["query"] == *query)) return true;
  return false;
}

// Number of distinct colours on the screen: a blank screen has one.
int screen_colours(const std::string& display, const fs::path& shot) {
  auto taken =
      run_process({"/usr/bin/import", "-display", display, "-window", "root", shot.string()});
  if (taken.exit_code != 0) return 0;
  auto counted = run_process({"/usr/bin/convert", shot.string(), "-format", "%k", "info:"});
  return std::atoi(counted.out.c_str());
}

bool embedded_page_is_minimal() {
  const auto* index = shell::find_embedded("index.html");
  auto text =
      index ? shell::gunzip(index->gzip) : kestrune::Result<std::string>(kestrune::Error{""});
  return text && text->find(R"(<meta name="kestrune-ui" content="fallback">)") != std::string::npos;
}

class DesktopRun : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
    database_ = data_ / "kestrune" / "kestrune-1.0.1.sqlite";
    fs::create_directories(database_.parent_path());
    ::setenv("DATABASE_URL", database_.c_str(), 1);
    auto c = db::establish_connection();
    ASSERT_TRUE(c) << c.error();
    ASSERT_TRUE(db::run_pending_migrations(*c, db::embedded_migrations()));
    ASSERT_TRUE(c->exec(
        "INSERT INTO import_processes (id, note, deleted, uploading_merch, uploading_teepublic, "
        "uploading_redbubble) VALUES (1, 'a', 0, 1, 1, 1), (2, 'b', 1, 1, 1, 0), "
        "(3, 'c', 0, 0, 0, 1)"));
  }

  std::vector<std::string> flags() {
    auto c = db::establish_connection();
    auto s = c->prepare(
        "SELECT id || ':' || uploading_merch || uploading_teepublic || uploading_redbubble "
        "FROM import_processes ORDER BY id");
    std::vector<std::string> out;
    while (*s->step()) out.push_back(s->column_text(0));
    return out;
  }

  Display display_;
  TempDir dir_;
  fs::path data_ = dir_.path() / "data";
  fs::path database_;
};

// With the stand-in running at exit, and with it already gone.
TEST_P(DesktopRun, ShowsThePageAnswersItAndEndsWithTheExitSteps) {
  const bool server_alive_at_exit = GetParam();
  auto log_file = dir_.path() / "upload.jsonl";
  auto rules = dir_.path() / "rules.json";
  // The page's server checks stay blocked in worker threads: its own until their time-out, the
  // script's until the stand-in answers.
  std::ofstream(rules) << json::array(
                              {{{"path", "/api/v1/connect"},
                                {"delay_ms", std::chrono::milliseconds(kHeldCheck).count()}}})
                              .dump();
  auto script = dir_.path() / "held-check.js";
  std::ofstream(script) << kHeldCheckScript;
  Child decoy_name({"/bin/bash", "-c", "exec -a kestrune-upload sleep 60"});
  Child decoy_path({"/bin/bash", "-c", "exec -a " + bin("kestrune-upload") + " sleep 60"});

  Child app({bin("kestrune")}, {"DISPLAY=" + display_.name(), "XDG_DATA_HOME=" + data_.string(),
                                "DATABASE_URL=", "KESTRUNE_UPLOAD_LOG=" + log_file.string(),
                                "KESTRUNE_UPLOAD_SCRIPT=" + rules.string(),
                                "KESTRUNE_TEST_SCRIPT=" + script.string()});
  ASSERT_TRUE(app.wait_for_output(database_.string() + "\n", 15s)) << app.err();
  auto deadline = std::chrono::steady_clock::now() + 20s;
  auto checks_sent = [&] {
    return server_received(log_file, "/api/v1/connect", "") &&
           server_received(log_file, "/api/v1/connect", "held");
  };
  while (!checks_sent() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  // The page asks for the server only after its earlier calls were answered.
  ASSERT_TRUE(checks_sent()) << app.err();
  // The first paint may follow the page's first calls by a moment.
  int colours = 0;
  for (auto until = std::chrono::steady_clock::now() + 10s;
       colours <= 16 && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(100ms))
    colours = screen_colours(display_.name(), dir_.path() / "shot.png");
  EXPECT_GT(colours, 16);

  if (!server_alive_at_exit) {
    auto pid = json::parse(http("GET", "http://127.0.0.1:59978/__control/pid").body)["pid"];
    ::kill(pid.get<pid_t>(), SIGKILL);
  }
  ASSERT_TRUE(close_window(display_.name(), kTitle));
  const std::string kill_line = server_alive_at_exit
                                    ? "Successfully killed kestrune-upload process.\n"
                                    : "Failed to kill kestrune-upload process.\n";
  ASSERT_TRUE(app.wait_for_output(kill_line, 10s)) << app.out() << app.err();
  // The script's check is still held (unless the stand-in is gone): an exit that waited for the
  // page's pending work would end only when the stand-in answers it.
  auto code = app.wait(kHeldCheck / 2);
  EXPECT_EQ(code, 0) << "the exit waited for the page's held server check";

  EXPECT_EQ(lines(app.out()),
            (std::vector<std::string>{"Kestrune API start", database_.string(),
                                      "[Event] App closed", "[RunEvent] App is quitting",
                                      kill_line.substr(0, kill_line.size() - 1)}));
  EXPECT_EQ(flags(), (std::vector<std::string>{"1:001", "2:000", "3:001"}));
  EXPECT_TRUE(decoy_name.running());
  EXPECT_TRUE(decoy_path.running());
  EXPECT_EQ(http("GET", "http://127.0.0.1:59978/__control/log", {}, {}, 500).status, 0);
  EXPECT_FALSE(window_exists(display_.name(), kTitle));
  // The minimal page reads its store at start, so the exit must have written the file back.
  // The full interface reads it only on some screens; a file written there must be whole.
  auto store_file = data_ / "kestrune" / ".settings.json";
  if (embedded_page_is_minimal() || fs::exists(store_file)) {
    std::ifstream store(store_file);
    EXPECT_TRUE(json::parse(store, nullptr, false).is_object());
  }
}

std::string percent_encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return out;
}

// Local files opened in the window never act as the app's page: their scripts cannot reach
// the bridge, neither by themselves nor when asked to, while the app's own page still can.
TEST(DesktopWindow, LocalFilePagesCannotReachTheBridge) {
  Display display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir dir;
  auto data = dir.path() / "data";
  fs::create_directory(data);
  auto script = [](const std::string& name) {
    return "<script>window.webkit.messageHandlers.kestrune.postMessage({cmd: "
           "'plugin:fs|write_file', args: {name: '" +
           name + "', data_base64: 'aGk='}})</script>";
  };
  const std::map<std::string, std::string> files = {
      {"page.html", "<html><body>" + script("from-html.txt") + "</body></html>"},
      {"drawing.svg",
       "<svg xmlns='http://www.w3.org/2000/svg'>" + script("from-svg.txt") + "</svg>"},
      {"image.png", std::string("\x89PNG\r\n\x1a\n", 8) + "<html>" + script("from-png.txt")},
  };
  std::vector<std::string> argv = {bin("kestrune-window-probe"), data.string()};
  for (const auto& [name, text] : files) {
    std::ofstream(dir.path() / name, std::ios::binary) << text;
    argv.push_back("/__file/" + percent_encoded((dir.path() / name).string()));
  }

  Child probe(argv, {"DISPLAY=" + display.name(),
                     "DATABASE_URL=" + (dir.path() / "kestrune.sqlite").string()});
  ASSERT_EQ(probe.wait(90s), 0) << probe.out() << probe.err();
  auto answers = lines(probe.out());
  ASSERT_GE(answers.size(), files.size() + 1) << probe.out();
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(answers[i].find("\"ok\":true"), std::string::npos) << answers[i];
    EXPECT_FALSE(fs::exists(data / ("step-" + std::to_string(i) + ".txt"))) << answers[i];
  }
  for (const char* trace : {"from-html.txt", "from-svg.txt", "from-png.txt"})
    EXPECT_FALSE(fs::exists(data / trace)) << trace;
  // The app's own page, opened last, is answered.
  EXPECT_NE(answers[files.size()].find("\"ok\":true"), std::string::npos) << answers[files.size()];
  EXPECT_TRUE(fs::exists(data / ("step-" + std::to_string(files.size()) + ".txt")));
}

// A right click offers the web view's menu nowhere but in a text field, and there only its
// editing actions, labelled in Vietnamese where the system's GTK catalogue has them.
TEST(DesktopWindow, RightClicksOfferOnlyATextFieldsEditingMenu) {
  Display display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir dir;
  auto data = dir.path() / "data";
  fs::create_directory(data);
  Child probe(
      {bin("kestrune-window-probe"), "--right-clicks", data.string()},
      {"DISPLAY=" + display.name(), "DATABASE_URL=" + (dir.path() / "kestrune.sqlite").string()});
  ASSERT_EQ(probe.wait(90s), 0) << probe.out() << probe.err();
  // The plain box and the link were clicked first; only the text field's menu came through.
  std::vector<std::string> menus;
  for (const std::string& line : lines(probe.out()))
    if (line.starts_with("menu\t") || line == "done") menus.push_back(line);
  ASSERT_EQ(menus.size(), 2u) << probe.out();
  EXPECT_EQ(menus[1], "done");
  std::istringstream menu(menus[0]);
  std::string word, context;
  std::getline(menu, word, '\t');
  std::getline(menu, context, '\t');
  EXPECT_EQ(context, "editable");
  std::map<int, std::string> labels;
  for (std::string entry; std::getline(menu, entry, '\t');) {
    auto equals = entry.find('=');
    labels[std::atoi(entry.substr(0, equals).c_str())] = entry.substr(equals + 1);
  }
  std::vector<int> actions;
  for (const auto& [action, label] : labels) actions.push_back(action);
  // WebKit's stock actions Copy, Cut, Paste, Delete and Select All (its public enumeration).
  constexpr int kPaste = 16;
  EXPECT_EQ(actions, (std::vector<int>{14, 15, kPaste, 17, 18})) << menus[0];
  if (fs::exists("/usr/share/locale/vi/LC_MESSAGES/gtk30.mo")) {
    EXPECT_NE(labels[kPaste], "_Paste") << menus[0];
  }
}

// A flat `width` x `height` PNG of one colour, as the program's own encoder writes it.
std::string flat_png(uint32_t width, uint32_t height, std::array<uint8_t, 3> rgb) {
  imaging::image_core::Pixels like;
  like.bands = 3;
  like.interpretation = 22;  // the image library's sRGB
  auto pixels = imaging::image_core::allocate_like(like, width, height);
  EXPECT_TRUE(pixels) << pixels.error();
  if (!pixels) return {};
  for (size_t i = 0; i < pixels->sample_count(); ++i) pixels->data.get()[i] = rgb[i % 3];
  auto png = imaging::image_core::encode_png(*pixels);
  EXPECT_TRUE(png) << png.error();
  return png ? *png : std::string();
}

// Run in the product's screen: the design shown, its design file written again through the
// bridge, the screen left and opened again, and the design shown then. Each read waits until
// the picture is the one wanted or the page's deadline has passed, and answers what it saw as
// "<width>x<height> <r>,<g>,<b>".
constexpr const char* kRewriteScript = R"(
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const until = Date.now() + 25000;
async function shown() {
  const image = document.querySelector(".design-preview img");
  if (!image) return "none";
  try {
    await image.decode();
  } catch (e) {
    return "not drawn";
  }
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d");
  context.drawImage(image, 0, 0);
  const d = context.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
  return `${image.naturalWidth}x${image.naturalHeight} ${d[0]},${d[1]},${d[2]}`;
}
async function shownOnceItIs(wanted) {
  let seen = await shown();
  while (seen !== wanted && Date.now() < until) {
    await sleep(100);
    seen = await shown();
  }
  return seen;
}
function open(path) {
  history.pushState(null, "", path);
  dispatchEvent(new PopStateEvent("popstate"));
}
const product = location.pathname;
const before = await shownOnceItIs(FIRST);
const written = await window.webkit.messageHandlers.kestrune.postMessage(
    {cmd: "plugin:fs|write_file", args: {name: "design.png", data_base64: SECOND_PNG}});
open("/products");
while (document.querySelector(".design-preview img") && Date.now() < until) await sleep(50);
open(product);
const after = await shownOnceItIs(SECOND);
return [before, after, typeof written === "string" ? written : JSON.stringify(written)].join("\n");
)";

std::string replaced(std::string text, const std::string& name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
    text.replace(at, name.size(), value);
  return text;
}

// The window keeps what its scheme answered for an address as long as the page lives, and the
// page lives as long as the program: a design written again must still show as it is now when
// its screen is opened again.
TEST(DesktopWindow, ADesignWrittenAgainShowsAsItIsNowWhenItsScreenOpensAgain) {
  Display display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir dir;
  auto data = dir.path() / "data";
  fs::create_directory(data);
  const auto design = data / "design.png";
  { std::ofstream(design, std::ios::binary) << flat_png(600, 600, {0xd0, 0x21, 0x2a}); }
  const auto database = dir.path() / "kestrune.sqlite";
  ::setenv("DATABASE_URL", database.c_str(), 1);
  {
    auto c = db::establish_connection();
    ASSERT_TRUE(c) << c.error();
    ASSERT_TRUE(db::run_pending_migrations(*c, db::embedded_migrations()));
    ASSERT_TRUE(c->exec("INSERT INTO products (id, title, link, design_color) VALUES (7, 'Tee', '" +
                        design.string() + "', '#000000')"));
  }
  const std::string first = "280x280 208,33,42";
  const std::string second = "280x420 30,66,159";
  auto script =
      replaced(replaced(replaced(kRewriteScript, "FIRST", "\"" + first + "\""), "SECOND_PNG",
                        "\"" + base64_encode(flat_png(400, 600, {0x1e, 0x42, 0x9f})) + "\""),
               "SECOND", "\"" + second + "\"");
  std::ofstream(dir.path() / "script.js") << script;

  Child probe({bin("kestrune-window-probe"), data.string(), "--script",
               (dir.path() / "script.js").string(), "/products/7"},
              {"DISPLAY=" + display.name(), "DATABASE_URL=" + database.string(),
               "XDG_CACHE_HOME=" + (dir.path() / "cache").string()});
  ASSERT_EQ(probe.wait(90s), 0) << probe.out() << probe.err();
  // The answer's three lines, among whatever else the window prints.
  auto printed = lines(probe.out());
  auto answer = std::ranges::find_if(
      printed, [](const std::string& line) { return line.starts_with("/products/7 "); });
  ASSERT_GE(printed.end() - answer, 3) << probe.out();
  EXPECT_EQ(answer[0], "/products/7 " + first);
  EXPECT_EQ(answer[1], second);
  EXPECT_NE(answer[2].find("design.png"), std::string::npos) << answer[2];
}

INSTANTIATE_TEST_SUITE_P(ServerAtExit, DesktopRun, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Running" : "AlreadyGone"; });

}  // namespace
