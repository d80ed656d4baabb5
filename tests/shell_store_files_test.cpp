// The page's store file and the app-data file writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "shell/app_files.hpp"
#include "shell/settings_store.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

using shell::ordered_json;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Checks the settings store and the app-data writer against real files in temporary folders. The
// store tests write a JSON file by hand, work on it through SettingsStore and read the result
// back, which covers lazy loading, damaged input, key order and saving. The write_app_file tests
// try names, links and catalogue files that must be refused, then look at the disk to see that
// nothing was created or changed. read and write work in binary mode, so the bytes compared are
// exactly those on disk.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Replaces any earlier content. The stream closes within the statement, so the text is in the file
// before the next line runs.
void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Counts every entry, hidden files and folders included, so a temporary file left behind by a save
// shows up.
size_t file_count(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SettingsStore, ReadsTheFileOnFirstUseNotBefore) {
  TempDir dir;
  auto file = dir.path() / ".settings.json";
  // The store is made before the file exists; a constructor that read at once would find nothing
  // and the first lookup would fail.
  shell::SettingsStore store(file);
  write(file, R"({"folderDisplay":"id-desc","aiPromptAutoSave":"true"})");
  EXPECT_EQ(store.get("folderDisplay"), "id-desc");
  EXPECT_EQ(store.get("missing"), nullptr);
  write(file, R"({"folderDisplay":"note-asc"})");  // later changes on disk are not re-read
  EXPECT_EQ(store.get("folderDisplay"), "id-desc");
}

TEST(SettingsStore, MissingOrDamagedFileIsAnEmptyStoreAndSaveReplacesIt) {
  // Nested far deeper than any real settings file: code that followed each bracket with a call of
  // its own could run out of stack here.
  const std::string too_deep =
      R"({"k": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string& damaged : {std::string(), std::string("{not json"), std::string("[1,2]"),
                                     std::string("\"text\""), std::string("\xff\xfe"), too_deep}) {
    TempDir dir;
    auto file = dir.path() / ".settings.json";
    // The empty string stands for a missing file. "[1,2]" and "\"text\"" are valid JSON but not
    // objects, so they count as damaged too.
    if (!damaged.empty()) write(file, damaged);
    shell::SettingsStore store(file);
    EXPECT_EQ(store.entries(), ordered_json::object()) << damaged.substr(0, 40);
    store.set("k", "v");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(ordered_json::parse(read(file)), ordered_json({{"k", "v"}})) << damaged.substr(0, 40);
  }
}

TEST(SettingsStore, AKeyWrittenTwiceInTheFileKeepsItsPlaceAndTheLastValue) {
  TempDir dir;
  auto file = dir.path() / ".settings.json";
  write(file, R"({"a": "1", "b": {"x": 1, "x": 2}, "a": "3"})");
  shell::SettingsStore store(file);
  // "a" stays first, where it was first seen, but holds "3"; the same rule applies inside "b",
  // where x ends as 2.
  EXPECT_EQ(store.entries().dump(), R"({"a":"3","b":{"x":2}})");
}

TEST(SettingsStore, KeepsKeyOrderAndWritesAtomicallyWithoutLeftovers) {
  TempDir dir;
  auto file = dir.path() / ".settings.json";
  write(file, R"({"z":"1","a":"2"})");
  shell::SettingsStore store(file);
  // A new key goes to the end and a changed one stays in place: z, a becomes z, a, m, and erasing
  // z leaves a, m.
  store.set("m", ordered_json{{"nested", true}});
  store.set("a", "3");
  EXPECT_TRUE(store.erase("z"));
  EXPECT_FALSE(store.erase("z"));
  ASSERT_TRUE(store.save());
  EXPECT_EQ(ordered_json::parse(read(file)).dump(), R"({"a":"3","m":{"nested":true}})");
  // Only the settings file remains, so whatever the save used on the way is gone.
  EXPECT_EQ(file_count(dir.path()), 1u);
}

TEST(SettingsStore, ExitWriteBackOnlyForAStoreThatWasOpened) {
  TempDir dir;
  auto file = dir.path() / ".settings.json";
  // Never read or set, so saving at exit must succeed without creating a file.
  shell::SettingsStore unused(file);
  ASSERT_TRUE(unused.save_if_open());
  EXPECT_FALSE(fs::exists(file));

  shell::SettingsStore used(file);
  used.set("DISPLAY_PRODUCTS_LIST", "DISPLAY_PRODUCT_LIST");
  ASSERT_TRUE(used.save_if_open());
  EXPECT_EQ(ordered_json::parse(read(file))["DISPLAY_PRODUCTS_LIST"], "DISPLAY_PRODUCT_LIST");
}

TEST(SettingsStore, SaveFailureIsReportedNotThrown) {
  TempDir dir;
  // The parent folder does not exist and save does not create it; the error text names the path.
  shell::SettingsStore store(dir.path() / "no-such-dir" / ".settings.json");
  store.set("k", "v");
  auto saved = store.save();
  EXPECT_FALSE(saved);
  EXPECT_NE(saved.error().find("no-such-dir"), std::string::npos);
}

TEST(AppFiles, RefusesAnythingButOnePlainFileName) {
  TempDir dir;
  // With folder "a" in place, "a/b" and "a/../b" would be writable paths, so their refusal comes
  // from the name and not from a missing folder.
  fs::create_directory(dir.path() / "a");
  // The escape target is named after this test's own folder, so nothing else in the shared
  // temporary folder can be mistaken for it.
  const std::string escaped = dir.path().filename().string() + "-x";
  // Two dots are refused even inside a plain name such as "x..y". The last name has its length
  // given to keep the NUL; a C file call would stop there and create "nul".
  const std::string names[] = {
      "../" + escaped,         "a/b", "..", ".", "", "/etc/passwd", "x..y", "a/../b",
      std::string("nul\0x", 5)};
  for (const auto& name : names) {
    auto written = shell::write_app_file(dir.path(), name, "data");
    EXPECT_FALSE(written) << "accepted " << name;
  }
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / escaped));
  EXPECT_TRUE(fs::is_empty(dir.path() / "a"));
}

TEST(AppFiles, RefusesLinksAndLeavesTheirTargetAlone) {
  TempDir dir, outside;
  auto target = outside.path() / "target.txt";
  write(target, "original");
  fs::create_symlink(target, dir.path() / "photo.png");
  // Opening this link for writing would create its absent target in the other folder, which the
  // last check looks for.
  fs::create_symlink(outside.path() / "absent", dir.path() / "dangling.png");
  fs::create_directory(dir.path() / "folder");
  for (const char* name : {"photo.png", "dangling.png", "folder"})
    EXPECT_FALSE(shell::write_app_file(dir.path(), name, "new")) << name;
  EXPECT_EQ(read(target), "original");
  EXPECT_FALSE(fs::exists(outside.path() / "absent"));
}

TEST(AppFiles, WritesAndReplacesARegularFile) {
  TempDir dir;
  // The length keeps the NUL, and CR, LF and a byte above 127 would show up any text conversion on
  // the way.
  std::string bytes("\x89PNG\r\n\0\x01", 8);
  auto written = shell::write_app_file(dir.path(), "template 1.png", bytes);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, dir.path() / "template 1.png");
  EXPECT_TRUE(written->is_absolute());
  EXPECT_EQ(read(*written), bytes);
  // "second" has 6 bytes and the old content 8, so a write that did not replace the whole file
  // would leave a tail.
  ASSERT_TRUE(shell::write_app_file(dir.path(), "template 1.png", "second"));
  EXPECT_EQ(read(*written), "second");
  EXPECT_EQ(file_count(dir.path()), 1u);
}

}  // namespace

// A catalogue that DATABASE_URL places in the directory under a name of its own keeps its
// log and shared-memory files out of the page's reach, as the default catalogue does.
TEST(AppFiles, RefusesTheNamedCataloguesOwnFiles) {
  TempDir dir;
  const char* before = std::getenv("DATABASE_URL");
  // Copied at once, because setenv may invalidate the pointer from getenv; later `before` only
  // tells whether the variable was set.
  const std::string saved = before ? before : "";
  for (const std::string& url : {(dir.path() / "shop.sqlite").string(),
                                 "sqlite://" + (dir.path() / "shop.sqlite").string()}) {
    setenv("DATABASE_URL", url.c_str(), 1);
    for (const char* name : {"shop.sqlite", "shop.sqlite-wal", "shop.sqlite-shm"})
      EXPECT_FALSE(shell::write_app_file(dir.path(), name, "x")) << url << " " << name;
    // Another name with the same stem is still accepted, so the refusal covers the catalogue's own
    // files and not everything called "shop".
    EXPECT_TRUE(shell::write_app_file(dir.path(), "shop.png", "x")) << url;
  }
  if (before) {
    setenv("DATABASE_URL", saved.c_str(), 1);
  } else {
    // A variable that was unset is removed again, since an empty value is not the same as none.
    unsetenv("DATABASE_URL");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "shop.sqlite-wal"));
}
