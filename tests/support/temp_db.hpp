#pragma once
// Test fixtures: a scratch directory and a freshly migrated catalogue inside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A new catalogue file in a scratch directory, migrated; the test's commands run on it.
class MigratedDb : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  kestrune::db::Location location() const { return {db_path_}; }
  kestrune::db::Connection connect();
  // Runs one statement and returns the first column of every row as text ("NULL" for null).
  std::vector<std::string> column(const std::string& sql);
  std::string scalar(const std::string& sql);

  TempDir dir_;
  std::string db_path_;
};

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// This process's environment with `extra_env` (NAME=value) put in place of the same names.
std::vector<std::string> environment_with(const std::vector<std::string>& extra_env);

// The null-ended pointer array that exec and posix_spawn take; `texts` must outlive it.
std::vector<char*> exec_array(std::vector<std::string>& texts);

// Runs a program with extra environment variables (NAME=value) and a working directory.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extra_env = {},
                          const std::filesystem::path& cwd = {});

std::string bin(const std::string& name);

// Runs one command in kestrune-invoke on `database`, with its data directory and a file keyring
// inside `dir` and every language-model service moved to `ai_base`.
ProcessResult invoke_program(const std::filesystem::path& dir, const std::string& database,
                             const std::string& command, const std::string& args_json,
                             const std::string& ai_base);

}  // namespace testing_support
