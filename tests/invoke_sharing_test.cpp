// Several command-line runs on one catalogue: writers beside a long reader, the file each run
// leaves behind, and a long answer whose reader stops reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using testing_support::bin;
using testing_support::ProcessResult;
using testing_support::run_process;
using testing_support::TempDir;

extern char** environ;

namespace {

std::string sqlite_output(const std::string& file, const std::string& sql) {
  auto r = run_process({"/usr/bin/sqlite3", file, sql});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// A migrated catalogue in a scratch directory, and the environment that runs commands on it.
struct InvokedCatalogue {
  TempDir dir;
  std::string file = (dir.path() / "c.sqlite").string();
  std::vector<std::string> env = {"DATABASE_URL=" + file, "XDG_DATA_HOME=" + dir.path().string()};

  InvokedCatalogue() {
    auto migrated = run_process({bin("kestrune-invoke"), "--migrate"}, env);
    EXPECT_EQ(migrated.exit_code, 0) << migrated.err;
  }
  ProcessResult invoke(const std::string& command, const nlohmann::json& args) const {
    return run_process({bin("kestrune-invoke"), command, args.dump()}, env);
  }
  // A connection of this process that keeps a read of the catalogue open.
  db::Connection open_reader() const {
    db::Connection reader(db::Location{file});
    EXPECT_TRUE(reader.exec("BEGIN"));
    EXPECT_TRUE(db::read_int64(reader, "SELECT COUNT(*) FROM ai_prompts", {}));
    return reader;
  }
};

nlohmann::json answer_line(const std::string& out) {
  auto start = out.rfind('\n', out.size() - 2);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr,
                               false);
}

// A child whose standard output is a pipe that nobody reads; standard error goes to a file.
class UnreadChild {
 public:
  UnreadChild(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
              const std::filesystem::path& err_file) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
    std::vector<std::string> env_store = testing_support::environment_with(extra_env);
    std::vector<char*> envp = testing_support::exec_array(env_store);
    std::vector<std::string> args = argv;
    std::vector<char*> argp = testing_support::exec_array(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_[1]);
    pipe_[1] = -1;
  }
  ~UnreadChild() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (pipe_[0] >= 0) ::close(pipe_[0]);
  }
  UnreadChild(const UnreadChild&) = delete;
  UnreadChild& operator=(const UnreadChild&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit status once the child has ended within `limit`.
  std::optional<int> wait(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status_;
  }

 private:
  int pipe_[2] = {-1, -1};
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace

// Eight processes write while this process keeps a read open for the whole time: every write
// is stored and answered before the read ends, so none of them waited for it.
TEST(InvokeSharing, WritersOfManyProcessesGoThroughWhileAReadIsOpen) {
  constexpr int kWriters = 8;
  InvokedCatalogue catalogue;
  EXPECT_EQ(sqlite_output(catalogue.file, "PRAGMA journal_mode"), "wal\n");
  std::vector<ProcessResult> results(kWriters);
  {
    auto reader = catalogue.open_reader();
    {
      std::vector<std::jthread> writers;
      for (int i = 0; i < kWriters; ++i)
        writers.emplace_back([&, i] {
          results[i] =
              catalogue.invoke("create_ai_prompt", {{"llm", "openai"},
                                                    {"model", "m"},
                                                    {"platform", "MERCH"},
                                                    {"name", "writer " + std::to_string(i)}});
        });
    }
    ASSERT_TRUE(reader.exec("COMMIT"));
  }
  for (int i = 0; i < kWriters; ++i) {
    ASSERT_EQ(results[i].exit_code, 0) << results[i].err;
    auto row = answer_line(results[i].out);
    ASSERT_TRUE(row.is_object()) << results[i].out;
    EXPECT_EQ(
        sqlite_output(catalogue.file, "SELECT name FROM ai_prompts WHERE id = " + row["id"].dump()),
        "writer " + std::to_string(i) + "\n");
  }
}

// A run that wrote leaves the catalogue as one file: its last connection folds the log back in.
TEST(InvokeSharing, ARunLeavesNoWriteAheadLogBehind) {
  InvokedCatalogue catalogue;
  auto created =
      catalogue.invoke("create_ai_prompt",
                       {{"llm", "openai"}, {"model", "m"}, {"platform", "MERCH"}, {"name", "K"}});
  ASSERT_EQ(created.exit_code, 0) << created.err;
  EXPECT_FALSE(std::filesystem::exists(catalogue.file + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(catalogue.file + "-shm"));
  EXPECT_EQ(sqlite_output(catalogue.file, "SELECT COUNT(*) FROM ai_prompts WHERE name = 'K'"),
            "1\n");
}

// A file in rollback mode that a reader holds when the program starts still comes up (its
// journal mode is left for a later launch), and the next launch switches it.
TEST(InvokeSharing, StartingBesideAReaderLeavesTheModeForALaterLaunch) {
  InvokedCatalogue catalogue;
  sqlite_output(catalogue.file, "PRAGMA journal_mode = DELETE");
  ASSERT_EQ(sqlite_output(catalogue.file, "PRAGMA journal_mode"), "delete\n");
  {
    auto reader = catalogue.open_reader();
    auto started = run_process({bin("kestrune-invoke"), "--migrate"}, catalogue.env);
    EXPECT_EQ(started.exit_code, 0) << started.err;
    ASSERT_TRUE(reader.exec("COMMIT"));
  }
  auto again = run_process({bin("kestrune-invoke"), "--migrate"}, catalogue.env);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(sqlite_output(catalogue.file, "PRAGMA journal_mode"), "wal\n");
}

// A long search written into a pipe that nobody reads is cut once the reader has taken nothing
// for a while, as a list that fails part-way, which ends its read of the catalogue.
TEST(InvokeSharing, ALongAnswerNobodyReadsIsCut) {
  InvokedCatalogue catalogue;
  sqlite_output(
      catalogue.file,
      "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 5000) "
      "INSERT INTO products (id, title, description, created_at) SELECT i, 'design ' || "
      "i, printf('%.300c', 'x'), datetime('2024-01-01', '+' || i || ' hours') FROM seq");
  auto err_file = catalogue.dir.path() / "err";
  UnreadChild search({bin("kestrune-invoke"), "query_products",
                      R"({"search_term": "", "from_created_at": "", "tag_ids": []})"},
                     catalogue.env, err_file);
  ASSERT_TRUE(search.started());
  auto status = search.wait(std::chrono::seconds(180));
  ASSERT_TRUE(status) << "the search still waits for its reader";
  EXPECT_EQ(*status, 1);
  std::ifstream err(err_file);
  std::stringstream text;
  text << err.rdbuf();
  EXPECT_EQ(text.str(), "the answer's reader has gone away\n");
}
