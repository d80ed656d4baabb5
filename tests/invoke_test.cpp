#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_db.hpp"

using testing_support::bin;
using testing_support::run_process;
using testing_support::TempDir;

TEST(Invoke, MigrateCreatesTheFileOnceAndKeepsRunTimes) {
  TempDir dir;
  auto db = (dir.path() / "a.sqlite").string();
  auto env = std::vector<std::string>{"DATABASE_URL=" + db,
                                      "XDG_DATA_HOME=" + (dir.path() / "data").string()};
  auto first = run_process({bin("kestrune-invoke"), "--migrate"}, env);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // The default path is printed even when DATABASE_URL names another file.
  EXPECT_EQ(first.out,
            (dir.path() / "data" / "kestrune" / "kestrune-1.0.1.sqlite").string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(db));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "kestrune" / "kestrune-1.0.1.sqlite"));

  auto runs = [&] {
    return run_process({"/usr/bin/sqlite3", db,
                        "SELECT count(*), min(version), max(version), group_concat(run_on) FROM "
                        "__kestrune_migrations"})
        .out;
  };
  auto before = runs();
  EXPECT_EQ(before.substr(0, 34), "60|20240723150625|20250409121422|2");
  auto second = run_process({bin("kestrune-invoke"), "--migrate"}, env);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(runs(), before);
}

TEST(Invoke, MissingDirectoryStopsWithTheUrl) {
  TempDir dir;
  auto url = (dir.path() / "missing" / "a.sqlite").string();
  auto r = run_process({bin("kestrune-invoke"), "--migrate"},
                       {"DATABASE_URL=" + url, "XDG_DATA_HOME=" + dir.path().string()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.err, "Error connecting to " + url + "\n");
}

TEST(Invoke, DotEnvCannotMoveTheDatabase) {
  TempDir dir;
  auto elsewhere = dir.path() / "elsewhere.sqlite";
  std::ofstream(dir.path() / ".env")
      << "# local settings\nDATABASE_URL=" << elsewhere.string() << "\n";
  auto data = dir.path() / "data";
  auto unset =
      run_process({"/usr/bin/env", "-u", "DATABASE_URL", bin("kestrune-invoke"), "--migrate"},
                  {"XDG_DATA_HOME=" + data.string()}, dir.path());
  ASSERT_EQ(unset.exit_code, 0) << unset.err;
  EXPECT_TRUE(std::filesystem::exists(data / "kestrune" / "kestrune-1.0.1.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

TEST(Invoke, RunsOneCommandThroughTheDispatcher) {
  TempDir dir;
  std::vector<std::string> env = {"DATABASE_URL=" + (dir.path() / "c.sqlite").string(),
                                  "XDG_DATA_HOME=" + dir.path().string()};
  auto missing = run_process({bin("kestrune-invoke"), "nope", "{}"}, env);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "command nope not found\n");

  auto stub = run_process({bin("kestrune-invoke"), "get_design", R"({"design_id": 4})"}, env);
  EXPECT_EQ(stub.exit_code, 0) << stub.err;
  EXPECT_EQ(stub.out.substr(stub.out.rfind('\n', stub.out.size() - 2) + 1), "null\n");
}
