/*
 * Gives tests a disposable directory, a migrated catalogue inside one, and a way to run programs
 * and collect their exit code and output. The fixture opens a new connection for each query, so a
 * test sees what has reached the database file and not the state of an earlier connection.
 * Programs are started with a copy of this process's environment, adjusted per call, and their
 * output is gathered in a scratch directory of its own.
 */
#include "support/temp_db.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "db/migrations.hpp"
#include "support/dispatch_call.hpp"

using namespace kestrune;

extern char** environ;

namespace testing_support {

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the six X's, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a removal that fails is ignored; the throwing form could end the test
  // program from inside a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void MigratedDb::SetUp() {
  db_path_ = (dir_.path() / "catalogue.sqlite").string();
  test_catalogue() = location();
  auto c = connect();
  auto applied = db::run_pending_migrations(c, db::embedded_migrations());
  ASSERT_TRUE(applied) << applied.error();
}

void MigratedDb::TearDown() {
  // Puts back the default, so that a later test does not inherit the path of a directory that is
  // about to be removed.
  test_catalogue() = {};
}

db::Connection MigratedDb::connect() {
  db::Connection c(location());
  if (auto opened = c.open(); !opened) throw std::runtime_error(opened.error());
  return c;
}

std::vector<std::string> MigratedDb::column(const std::string& sql) {
  auto c = connect();
  auto stmt = c.prepare(sql);
  if (!stmt) throw std::runtime_error(stmt.error());
  std::vector<std::string> out;
  while (true) {
    // The result has two levels: the outer one is false on an error, the inner one is false once
    // the rows have run out.
    auto row = stmt->step();
    if (!row) throw std::runtime_error(row.error());
    if (!*row) break;
    out.push_back(stmt->is_null(0) ? "NULL" : stmt->column_text(0));
  }
  return out;
}

// No rows give an empty text, while a null in the first row gives "NULL"; rows after the first are
// ignored.
std::string MigratedDb::scalar(const std::string& sql) {
  auto rows = column(sql);
  return rows.empty() ? "" : rows.front();
}

namespace {
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& extra_env) {
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
  for (const auto& kv : extra_env) {
    // The name keeps its '=', so "PATH=/x" replaces "PATH=/bin" but leaves "PATHEXT=..." alone. If
    // a name occurs twice in `extra_env`, the later one wins.
    auto name = kv.substr(0, kv.find('=') + 1);
    std::erase_if(env_store, [&](const std::string& s) { return s.starts_with(name); });
    env_store.push_back(kv);
  }
  return env_store;
}

// The pointers lead into the strings themselves, so adding to or changing `texts` afterwards can
// leave them dangling.
std::vector<char*> exec_array(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& s : texts) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extra_env,
                          const std::filesystem::path& cwd) {
  TempDir io;
  // Files take any amount of output, whereas a pipe could fill up and block the program while this
  // process sits in waitpid.
  auto out_path = io.path() / "out";
  auto err_path = io.path() / "err";
  std::vector<std::string> env_store = environment_with(extra_env);
  std::vector<char*> envp = exec_array(env_store);
  std::vector<std::string> args = argv;
  std::vector<char*> argp = exec_array(args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  ProcessResult result;
  // posix_spawn does not search PATH, so the first argument has to be a path. On failure the
  // result keeps its exit code of -1, which no finished program gives.
  int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal is reported as a shell would do it: signal 11 gives 139.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  return result;
}

std::string bin(const std::string& name) {
  return std::string(KESTRUNE_BIN_DIR) + "/" + name;
}

ProcessResult invoke_program(const std::filesystem::path& dir, const std::string& database,
                             const std::string& command, const std::string& args_json,
                             const std::string& ai_base) {
  // These replace values of the same names inherited from the surrounding session, so its settings
  // do not leak into the run.
  std::vector<std::string> vars = {"DATABASE_URL=" + database,
                                   "XDG_DATA_HOME=" + (dir / "data").string(),
                                   "SECRET_BACKEND=file",
                                   "SECRET_FILE_TEST_PATH=" + (dir / "keyring").string(),
                                   "SECRET_FILE_TEST_PASSWORD=test-password",
                                   "DBUS_SESSION_BUS_ADDRESS=disabled:"};
  for (const char* peer : {"OPENAI", "ANTHROPIC", "GEMINI", "DEEPSEEK", "PERPLEXITY"})
    vars.push_back(std::string("KESTRUNE_") + peer + "_BASE=" + ai_base);
  return run_process({bin("kestrune-invoke"), command, args_json}, vars);
}

}  // namespace testing_support
