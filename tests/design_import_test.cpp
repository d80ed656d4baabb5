/*
 * Drives the import commands by name with JSON arguments and checks both the answers and the rows
 * they leave. The two previews, one scanning a folder and one reading a CSV, answer entries with a
 * title and image paths, the shape that import_products and import_designs take as input. A folder
 * that cannot be scanned is answered with an error, while an unreadable CSV gives an empty list
 * and a failed import gives 0.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

namespace {

void touch(const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// Group title -> its paths, relative to `root`, as the preview answers them.
std::map<std::string, std::vector<std::string>> groups_of(const json& answer,
                                                          const std::string& root) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& group : answer) {
    std::vector<std::string> paths;
    // The path must start with root: with root "/t/in", "/t/in/cat.png" becomes "/cat.png". A path
    // shorter than root would make substr throw.
    for (const auto& p : group["images"]) paths.push_back(p.get<std::string>().substr(root.size()));
    // A repeated title would overwrite the earlier group, and the map drops the order of the
    // groups; the order of paths inside a group is kept.
    out[group["title"]] = paths;
  }
  return out;
}

}  // namespace

class DesignImport : public testing_support::MigratedDb {};

TEST_F(DesignImport, FolderScanGroupsFilesByTheirKeys) {
  auto root = (dir_.path() / "in").string();
  // Top-level files are grouped by name with the image extension taken out, even mid-name:
  // notes.webp.txt gives "notes.txt". Cover.PNG and notes.txt end up in no group. Files in
  // subfolders are grouped by the joined folder names whatever their type, so A/B and AB merge,
  // and the folder cat joins the files cat.png and cat.jpg.
  for (const char* f :
       {"cat.png", "cat.jpg", "Cover.PNG", "notes.txt", "notes.webp.txt", "A/B/x.png", "AB/y.png",
        "cat/x.png", "Shirts/readme.txt", "Shirts/1.png", "Empty/Deeper/.keep"}) {
    touch(std::filesystem::path(root) / f);
  }
  std::filesystem::create_directories(std::filesystem::path(root) / "Nothing");
  // A link back up the tree must not loop forever.
  std::filesystem::create_directory_symlink(root, std::filesystem::path(root) / "A" / "loop");

  auto answer = call("import_product_from_folder", json{{"folder_path", root}});
  ASSERT_TRUE(answer.resolved) << answer.error();
  std::map<std::string, std::vector<std::string>> expected = {
      {"cat", {"/cat.jpg", "/cat.png", "/cat/x.png"}},
      {"notes.txt", {"/notes.webp.txt"}},
      {"AB", {"/A/B/x.png", "/AB/y.png"}},
      {"Shirts", {"/Shirts/1.png", "/Shirts/readme.txt"}},
      {"EmptyDeeper", {"/Empty/Deeper/.keep"}},
  };
  EXPECT_EQ(groups_of(answer.value, root), expected);
  for (const auto& group : answer.value) {
    std::vector<std::string> keys;
    for (auto& [k, v] : group.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "images"}));
  }

  auto missing = call("import_product_from_folder", json{{"folder_path", root + "/nope"}});
  EXPECT_EQ(missing.error(), "Error scanning folder: No such file or directory");
  auto empty = call("import_product_from_folder",
                    json{{"folder_path", (std::filesystem::path(root) / "Nothing").string()}});
  EXPECT_EQ(empty.value, json::array());
}

TEST_F(DesignImport, CsvPreviewKeepsFieldsExactly) {
  auto dir = dir_.path();
  touch(dir / "a.png");
  touch(dir / "b.png");
  auto csv = dir / "list.csv";
  // The rows mix CRLF and LF endings and carry a fourth column to ignore. Spaces in " Tee " and "
  // Black " must survive, and the row whose image does not exist must drop out.
  std::ofstream(csv) << "title,image,color,extra\r\n"
                     << "\" Tee \"," << (dir / "a.png").string() << ", Black ,x\r\n"
                     << "\"He said \"\"hi\"\"\"," << (dir / "missing.png").string() << ",white,y\n"
                     << "Plain," << (dir / "b.png").string() << ",#abc123,z\n";
  auto answer = call("import_designs_from_file", json{{"file_path", csv.string()}});
  ASSERT_TRUE(answer.resolved);
  EXPECT_EQ(
      answer.value.dump(),
      json::array(
          {{{"images", {(dir / "a.png").string()}}, {"title", " Tee "}, {"color", " Black "}},
           {{"images", {(dir / "b.png").string()}}, {"title", "Plain"}, {"color", "#abc123"}}})
          .dump());

  std::ofstream(csv) << "title,image,color\n"
                     << "\"He said \"\"hi\"\"\"," << (dir / "a.png").string() << ",c\n";
  EXPECT_EQ(call("import_designs_from_file", json{{"file_path", csv.string()}}).value[0]["title"],
            "He said \"hi\"");

  // The byte 0xFF makes the header invalid UTF-8, and the whole preview comes back empty. The
  // literal is split because a hex escape would otherwise swallow the following "a".
  std::ofstream(csv) << "title,im\xFF"
                        "age,color\nT,"
                     << (dir / "a.png").string() << ",c\n";
  EXPECT_EQ(call("import_designs_from_file", json{{"file_path", csv.string()}}).value,
            json::array());

  // A row with two fields under three headings also empties the preview.
  std::ofstream(csv) << "title,image,color\nshort," << (dir / "a.png").string() << "\n";
  EXPECT_EQ(call("import_designs_from_file", json{{"file_path", csv.string()}}).value,
            json::array());
  EXPECT_EQ(
      call("import_designs_from_file", json{{"file_path", (dir / "nope.csv").string()}}).value,
      json::array());
}

TEST_F(DesignImport, ImportDesignsNormalisesColoursAndLinksEverything) {
  json designs = json::array();
  // Outer spaces are ignored around a name but not around a hex code: " White " gives #FFFFFF,
  // while " #FFFFFF" falls back to #000000. The last entry has seven characters but eight bytes,
  // as its accented letter takes two, and it falls back too.
  const char* colors[] = {" White ",
                          "#abc123",
                          "navy",
                          "Sports Grey",
                          "#FFF",
                          " #FFFFFF",
                          "#\xC3\xA9"
                          "12345"};
  for (int i = 0; i < 7; ++i) {
    designs.push_back({{"images", {"/d/" + std::to_string(i) + ".png"}},
                       {"title", "T" + std::to_string(i)},
                       {"color", colors[i]}});
  }
  // With first.png listed twice, both of its rows come out featured, so the flag follows the URL
  // of the first image and not the position.
  designs[0]["images"] = {"/d/first.png", "/d/second.png", "/d/first.png"};
  // Without images the product is still stored, with a NULL link; index 1 here is product id 2.
  designs[1]["images"] = json::array();
  auto id = call("import_designs", json{{"import_name", "Batch"},
                                        {"import_path", "/d"},
                                        {"design_params", designs},
                                        {"import_process_id", 0}});
  ASSERT_TRUE(id.resolved) << id.error();
  EXPECT_GT(id.value.get<int>(), 0);
  EXPECT_EQ(column("SELECT design_color FROM products ORDER BY id"),
            (std::vector<std::string>{"#FFFFFF", "#abc123", "#000000", "#BEBEBE", "#000000",
                                      "#000000", "#000000"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM products WHERE product_type = 'design' AND "
                   "description = '' AND created_at = updated_at AND price = 0"),
            "7");
  EXPECT_EQ(column("SELECT url || ':' || is_featured FROM images WHERE product_id = 1 ORDER BY "
                   "id"),
            (std::vector<std::string>{"/d/first.png:1", "/d/second.png:0", "/d/first.png:1"}));
  EXPECT_EQ(scalar("SELECT quote(link) FROM products WHERE id = 2"), "NULL");
  EXPECT_EQ(scalar("SELECT count(*) FROM product_import_processes WHERE import_process_id = " +
                   id.value.dump()),
            "7");
  EXPECT_EQ(scalar("SELECT note || '|' || import_path FROM import_processes"), "Batch|/d");

  // Into the existing process: its note and path stay.
  auto again = call("import_designs", json{{"import_name", "Other"},
                                           {"import_path", "/x"},
                                           {"design_params", {designs[2]}},
                                           {"import_process_id", id.value}});
  EXPECT_EQ(again.value, id.value);
  EXPECT_EQ(scalar("SELECT count(*) FROM import_processes"), "1");
  EXPECT_EQ(call("import_designs", json{{"import_name", "n"},
                                        {"import_path", "p"},
                                        {"design_params", json::array()},
                                        {"import_process_id", 999}})
                .value,
            0);
}

TEST_F(DesignImport, ImportProductsStoresPlainProducts) {
  auto id = call("import_products",
                 json{{"import_path", "/p"},
                      {"import_name", "ignored"},
                      {"product_params", {{{"title", "cat"}, {"images", {"/p/cat.png"}}}}}});
  ASSERT_TRUE(id.resolved);
  // In SQL, NULL joined with text gives NULL, so "|product" shows that the colour is an empty
  // string.
  EXPECT_EQ(scalar("SELECT design_color || '|' || product_type FROM products"), "|product");
  EXPECT_EQ(scalar("SELECT quote(note) FROM import_processes"), "''");
}

TEST_F(DesignImport, AFailedImportLeavesNothingBehind) {
  // The third product's image cannot be stored: every row of the import goes with it.
  auto c = connect();
  // The trigger aborts the insert of one URL, so the import fails at the third of its four
  // designs.
  ASSERT_TRUE(
      c.exec("CREATE TRIGGER refuse BEFORE INSERT ON images WHEN NEW.url = '/bad.png' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  json designs = json::array();
  for (const char* url : {"/a.png", "/b.png", "/bad.png", "/d.png"}) {
    designs.push_back({{"images", {url}}, {"title", url}, {"color", "black"}});
  }
  auto answer = call("import_designs",
                     json{{"import_name", "n"}, {"import_path", "/"}, {"design_params", designs}});
  EXPECT_EQ(answer.value, 0);
  // The import process row must be gone too, so it has to be undone together with the products.
  for (const char* table : {"products", "images", "product_import_processes", "import_processes"}) {
    EXPECT_EQ(scalar(std::string("SELECT count(*) FROM ") + table), "0") << table;
  }
}

TEST_F(DesignImport, CsvQuotesOpenAFieldOnlyAtItsStart) {
  auto dir = dir_.path();
  touch(dir / "a.png");
  const std::string image = (dir / "a.png").string();
  struct Case {
    const char* rows;  // after the header; {img} stands for an existing image path
    std::vector<std::pair<std::string, std::string>> designs;  // title, colour
  };
  // A quote inside an unquoted field is plain text, as in 12" Vinyl. A quoted field may hold
  // commas and line breaks, and its CRLF is kept. A quote left open empties the whole result, even
  // when a good row came before it, as in the last case.
  const Case cases[] = {
      {"12\" Vinyl,{img},black\nNext,{img},white\n", {{"12\" Vinyl", "black"}, {"Next", "white"}}},
      {"Retro \"Rad\" Tee,{img},red\n", {{"Retro \"Rad\" Tee", "red"}}},
      {"\"a \"\"b\"\" c\",{img},c\n", {{"a \"b\" c", "c"}}},
      {"\"x, y\",{img},\"dark, grey\"\n", {{"x, y", "dark, grey"}}},
      {"\"one\ntwo\",{img},c\r\n\"three\r\nfour\",{img},d",
       {{"one\ntwo", "c"}, {"three\r\nfour", "d"}}},
      {"T,{img},\"red\n", {}},
      {"T,{img},c\n\"open,{img},c\n", {}},
  };
  auto csv = dir / "list.csv";
  for (const auto& c : cases) {
    std::string rows = c.rows;
    // The search goes on from the start of the inserted path, so that path must not contain {img}
    // itself.
    for (auto at = rows.find("{img}"); at != std::string::npos; at = rows.find("{img}", at)) {
      rows.replace(at, 5, image);
    }
    std::ofstream(csv, std::ios::binary) << "title,image,color\n" << rows;
    testing::internal::CaptureStderr();
    auto answer = call("import_designs_from_file", json{{"file_path", csv.string()}});
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answer.resolved) << c.rows;
    json expected = json::array();
    for (const auto& [title, color] : c.designs) {
      expected.push_back({{"images", {image}}, {"title", title}, {"color", color}});
    }
    EXPECT_EQ(answer.value, expected) << c.rows;
    if (c.designs.empty()) {
      EXPECT_NE(err.find("Error reading record: "), std::string::npos) << err;
    }
  }
}

TEST_F(DesignImport, CsvPreviewRefusesWhatIsNotARegularFile) {
  auto fifo = dir_.path() / "list.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The test holds the FIFO's write end with a header waiting in it, so a reader that opened it
  // would block for more. The guard lets go after a few seconds so such a reader still returns.
  int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string header = "title,image,color\n";
  // The 18 bytes fit in the pipe's buffer, so the write returns without a reader.
  ASSERT_EQ(::write(writer, header.data(), header.size()), static_cast<ssize_t>(header.size()));
  std::promise<void> answered;
  std::atomic<bool> gave_up{false};
  // The guard owns the future and waits up to five seconds. On a timeout it closes the test's
  // write end, which gives a blocked reader end-of-file.
  std::thread guard([&, done = answered.get_future()] {
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
      gave_up = true;
      ::close(writer);
    }
  });

  for (std::string path : {fifo.string(), std::string("/dev/zero"), dir_.path().string()}) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto answer = call("import_designs_from_file", json{{"file_path", path}});
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.value, json::array()) << path;
    // No output at all means the path was refused before the "File path:" line that the size-limit
    // test expects.
    EXPECT_EQ(out + err, "") << path;
  }
  // Set before join(), or the guard would sleep out its full five seconds and report a timeout.
  answered.set_value();
  guard.join();
  ASSERT_FALSE(gave_up) << "the preview waited on the FIFO";
  // Nothing was taken out of the FIFO.
  char left[64] = {};
  EXPECT_EQ(::read(writer, left, sizeof left), static_cast<ssize_t>(header.size()));
  ::close(writer);
}

TEST_F(DesignImport, CsvPreviewRefusesAFileOver256MB) {
  auto csv = dir_.path() / "huge.csv";
  std::ofstream(csv) << "title,image,color\n";
  // 256 << 20 is 268435456 bytes, and one more is the smallest size over the limit. Growing the
  // file fills it with zeros.
  std::filesystem::resize_file(csv, (std::uintmax_t{256} << 20) + 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto answer = call("import_designs_from_file", json{{"file_path", csv.string()}});
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer.value, json::array());
  EXPECT_EQ(out, "File path: " + csv.string() + "\n");
  EXPECT_EQ(err, "Error reading record: file larger than 256 MB\n");
}

TEST_F(DesignImport, FolderScanEndsWhenLinksReachOneFolderTooOften) {
  // Level k holds two links to level k + 1, so the bottom level is reached 2^levels times.
  struct Case {
    int levels;
    bool ends_with_error;
  };
  // Five levels reach the bottom 2^5 = 32 times and must pass; six reach it 64 times and must
  // fail. Sixteen would mean 65536 visits, so the scan has to give up early to finish quickly.
  for (const Case c : {Case{5, false}, Case{6, true}, Case{16, true}}) {
    auto base = dir_.path() / ("fan" + std::to_string(c.levels));
    for (int k = 0; k < c.levels; ++k) {
      auto level = base / ("level" + std::to_string(k));
      std::filesystem::create_directories(level);
      auto next = base / ("level" + std::to_string(k + 1));
      // The target does not exist yet, which a symlink allows; the next round creates it, and
      // touch() creates the last level.
      std::filesystem::create_directory_symlink(next, level / "a");
      std::filesystem::create_directory_symlink(next, level / "b");
    }
    touch(base / ("level" + std::to_string(c.levels)) / "x.png");

    auto answer =
        call("import_product_from_folder", json{{"folder_path", (base / "level0").string()}});
    if (c.ends_with_error) {
      EXPECT_EQ(answer.error(), "Error scanning folder: Too many levels of symbolic links")
          << c.levels;
    } else {
      ASSERT_TRUE(answer.resolved) << answer.error();
      // Each route spells its own title from the link names, such as "ababa", so 32 routes give 32
      // groups.
      EXPECT_EQ(answer.value.size(), 32u);
    }
  }
}
