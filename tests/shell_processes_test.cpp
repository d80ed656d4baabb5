// Starting held children, the narrowed kill, the runner's allow-list and the login-shell PATH.
// A copy of `cat` stands in for the server program: like the server, it runs until its
// standard input reaches end of file.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "shell/main_loop.hpp"
#include "shell/processes.hpp"
#include "shell/runner.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

// Runs real child processes to check how the shell starts, kills and waits for the server program,
// and how it takes over the login shell's PATH. Most process tests copy a harmless program into a
// temporary folder, start it through spawn_held or a SystemRunner, and read its end from waitpid
// or from the runner's answer. alive and wait_for both collect the status of a child that has
// ended, so a given end can be seen only once. The PATH tests put a script in place of the login
// shell and restore the environment afterwards.
extern char** environ;

namespace {

using shell::ordered_json;
using testing_support::TempDir;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A copy and not a link: the kernel reports a link's target as the running program, so a link
// would look like every other cat on the machine. The copy's path belongs to this test alone.
fs::path make_server_copy(const TempDir& dir) {
  auto program = dir.path() / "kestrune-upload";
  fs::copy_file("/bin/cat", program);
  fs::permissions(program, fs::perms::owner_all);
  return program;
}

// waitpid answers 0 only while the child is still running. If it has ended, this call reaps it and
// its status is gone, so a later wait_for on the same pid would run to its time-out.
bool alive(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Waits for a child of ours and answers its wait status (or -1 after the time-out).
int wait_for(pid_t pid, std::chrono::milliseconds limit = 3000ms) {
  // Polls every 5 ms against a steady clock, so a change of the system time can't stretch or cut
  // the wait.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(5ms);
  }
  // On Linux -1 reads as neither a normal exit nor a death by signal, so a time-out fails the
  // WIFEXITED and WIFSIGNALED checks of the callers.
  return -1;
}

// Starts `program` under a name of the caller's choice, so that what a process calls itself and
// what it really runs can differ.
pid_t spawn_with_argv0(const std::string& program, const std::string& argv0,
                       std::vector<std::string> args) {
  std::vector<std::string> all = {argv0};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must not change or grow until the spawn
  // has returned.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  return pid;
}

TEST(HeldChild, RunsInItsOwnGroupAndEndsWhenWeDropThePipe) {
  TempDir dir;
  auto program = make_server_copy(dir);
  auto child = shell::spawn_held(program);
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(::getpgid(child->pid), child->pid);
  // Without close-on-exec a child started later would inherit this write end and hold it open, and
  // the server would never see end of file.
  EXPECT_TRUE(::fcntl(child->stdin_pipe.get(), F_GETFD) & FD_CLOEXEC);
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(alive(child->pid));
  // Closing the last write end gives the child end of file; cat then leaves by itself with code 0,
  // not through a signal.
  child->stdin_pipe.reset();
  int status = wait_for(child->pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(HeldChild, MissingProgramIsAnErrorWithTheSystemsReason) {
  TempDir dir;
  auto child = shell::spawn_held(dir.path() / "kestrune-upload");
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error(), "No such file or directory");
}

TEST(NarrowedKill, EndsOnlyProcessesRunningThatProgramEvenWhenItWasDeleted) {
  TempDir dir;
  auto program = make_server_copy(dir);
  auto first = shell::spawn_held(program);
  auto second = shell::spawn_held(program);
  ASSERT_TRUE(first && second);
  // Decoys: named like the server (argv[0] both short and as the full path) but running sleep.
  pid_t named = spawn_with_argv0("/bin/sleep", "kestrune-upload", {"30"});
  pid_t full_path = spawn_with_argv0("/bin/sleep", program.string(), {"30"});
  std::this_thread::sleep_for(50ms);
  fs::remove(program);  // /proc/PID/exe now ends in " (deleted)"

  auto killed = shell::kill_program_instances(program);
  ASSERT_TRUE(killed) << killed.error();
  // Two servers and two decoys are running, so a match on argv[0] would give a higher count and a
  // match on the bare path, now deleted, a lower one.
  EXPECT_EQ(*killed, 2);
  for (pid_t pid : {first->pid, second->pid}) {
    int status = wait_for(pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
  // The decoys are still our unreaped children here, so a kill that reached them would show as an
  // ended child.
  EXPECT_TRUE(alive(named));
  EXPECT_TRUE(alive(full_path));
  // Finding nothing to kill is a success with the count 0, not an error.
  EXPECT_EQ(*shell::kill_program_instances(program), 0);
  ::kill(named, SIGKILL);
  ::kill(full_path, SIGKILL);
  wait_for(named);
  wait_for(full_path);
}

// The name has to match as a whole: the server's bare file name and a pkill with arguments are
// refused although they contain an accepted name or part of one.
TEST(Runner, AllowsOnlyTheKillEntryAndTheServerProgram) {
  struct Case {
    std::string name;
    std::optional<shell::RunnerEntry> entry;
  } cases[] = {{"pkill", shell::RunnerEntry::kill_servers},
               {"bin/api/kestrune-upload", shell::RunnerEntry::server},
               {"taskkill", std::nullopt},
               {"lsof", std::nullopt},
               {"lsofopen", std::nullopt},
               {"kestrune-upload", std::nullopt},
               {"/bin/sh", std::nullopt},
               {"pkill -9 -f x", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(shell::runner_entry(c.name), c.entry) << c.name;

  shell::RecordingRunner recorder;
  std::vector<std::string> rejected;
  for (const auto& c : cases) {
    recorder.execute(
        c.name, [](ordered_json) {}, [&](std::string) { rejected.push_back(c.name); });
  }
  // Two of the nine names are accepted, leaving seven. The list is read without waiting, so the
  // refusals must have arrived by the time the execute calls return.
  EXPECT_EQ(rejected.size(), 7u);
  EXPECT_EQ(recorder.calls(), ordered_json::parse(R"([{"name":"pkill","args":[]},
      {"name":"bin/api/kestrune-upload","args":[]}])"));
}

TEST(Runner, RestartsTheServerAndReportsHowEachProgramEnded) {
  TempDir dir;
  auto program = make_server_copy(dir);
  shell::SystemRunner runner(program, shell::thread_child_waiter());
  auto run = [&](const std::string& name) {
    // Both callbacks share one promise, and a promise takes a single value: a runner that answered
    // twice would throw here. A rejection is wrapped in an object so that one future can carry
    // either outcome.
    auto answer = std::make_shared<std::promise<ordered_json>>();
    runner.execute(
        name, [answer](ordered_json v) { answer->set_value(v); },
        [answer](std::string e) {
          answer->set_value({{"rejected", e}});
        });
    return answer->get_future();
  };

  auto server = run("bin/api/kestrune-upload");
  EXPECT_EQ(server.wait_for(200ms), std::future_status::timeout);  // runs until killed
  // The kill reports like pkill: code 0 when something was killed, and code 1 below, when no
  // server is left.
  EXPECT_EQ(run("pkill").get(), ordered_json::parse(R"({"code":0,"signal":null})"));
  ASSERT_EQ(server.wait_for(3s), std::future_status::ready);
  // A program ended by a signal has a null code and the signal's number; 9 is SIGKILL.
  EXPECT_EQ(server.get(), ordered_json::parse(R"({"code":null,"signal":9})"));
  EXPECT_EQ(run("pkill").get(), ordered_json::parse(R"({"code":1,"signal":null})"));
  EXPECT_TRUE(run("taskkill").get().contains("rejected"));

  // With the file gone the start itself fails, so the answer is a rejection and not an exit code.
  fs::remove(program);
  auto missing = run("bin/api/kestrune-upload").get();
  ASSERT_TRUE(missing.contains("rejected"));
  EXPECT_NE(missing["rejected"].get<std::string>().find("No such file"), std::string::npos);
}

// The desktop waits through GLib child watches: the main loop keeps running while the server
// runs, and the server's end is answered there.
TEST(Runner, DesktopWaitsForTheServerOnTheMainLoop) {
  TempDir dir;
  auto program = make_server_copy(dir);
  // The callbacks below get a pointer to this object, so it has to outlive the run of the loop.
  struct State {
    shell::SystemRunner runner;
    std::unique_ptr<GMainLoop, void (*)(GMainLoop*)> loop;
    std::vector<ordered_json> answers;
    int ticks = 0;
    void record(ordered_json v) {
      answers.push_back(std::move(v));
      // Two answers are expected, the kill's and the server's end; the second one stops the loop.
      if (answers.size() == 2) g_main_loop_quit(loop.get());
    }
  } state{shell::SystemRunner(program, shell::glib_child_waiter()),
          {g_main_loop_new(nullptr, FALSE), g_main_loop_unref},
          {}};
  auto fail = [](std::string e) { ADD_FAILURE() << e; };

  state.runner.execute(
      "bin/api/kestrune-upload", [&](ordered_json v) { state.record(v); }, fail);
  g_timeout_add(
      20,
      [](gpointer s) -> gboolean {
        ++static_cast<State*>(s)->ticks;
        return G_SOURCE_CONTINUE;
      },
      &state);
  // The server runs undisturbed for 300 ms before the kill, time for about fifteen ticks of 20 ms;
  // the check at the end asks for five, to allow for a slow machine.
  g_timeout_add(
      300,
      [](gpointer p) -> gboolean {
        auto* s = static_cast<State*>(p);
        s->runner.execute(
            "pkill", [s](ordered_json v) { s->record(v); }, [](std::string) {});
        return G_SOURCE_REMOVE;
      },
      &state);
  // Stops the loop if an answer never comes; the count of answers then fails the test instead of
  // leaving it hanging.
  g_timeout_add(
      5000,
      [](gpointer l) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      },
      state.loop.get());
  std::thread([] { shell::post_to_main_loop([] {}); }).detach();  // posts from other threads
  g_main_loop_run(state.loop.get());

  ASSERT_EQ(state.answers.size(), 2u);
  // The order counts: the kill is answered first, then the death it caused.
  EXPECT_EQ(state.answers[0], ordered_json::parse(R"({"code":0,"signal":null})"));
  EXPECT_EQ(state.answers[1], ordered_json::parse(R"({"code":null,"signal":9})"));
  EXPECT_GE(state.ticks, 5);  // the loop was never blocked while the server ran
}

// setenv changes the whole test process, so the fixture saves PATH and SHELL before each test and
// puts them back after it, even when a check has failed.
class LoginPath : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path_ = std::getenv("PATH");
    const char* shell = std::getenv("SHELL");
    saved_shell_ = shell ? shell : "";
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    ::setenv("SHELL", saved_shell_.c_str(), 1);
  }
  // A fake login shell: gets "-ilc SCRIPT" like a real one.
  void fake_shell(const std::string& body) {
    auto file = dir_.path() / "shell";
    // The stream is a temporary that closes at the end of this statement; a script still open for
    // writing could not be executed.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
    ::setenv("SHELL", file.c_str(), 1);
  }
  TempDir dir_;
  std::string saved_path_, saved_shell_;
};

TEST_F(LoginPath, TakesThePathBetweenTheMarkersAndIgnoresOtherOutput) {
  // Inside the script $1 is "-ilc" and $2 the command text the import passes. eval runs that text
  // after PATH has been set, so the markers enclose the new value, with the banner before them and
  // the last line after them.
  fake_shell("echo 'welcome banner'\nPATH=/login/bin:/usr/bin\neval \"$2\"\necho trailing");
  shell::import_login_shell_path();
  EXPECT_STREQ(std::getenv("PATH"), "/login/bin:/usr/bin");
}

// PATH is set to a known value before each case, so a partial or empty result would show. The time
// is checked too: a shell that gives no answer must not hold up the caller.
TEST_F(LoginPath, AnyFailureLeavesPathAsItWas) {
  struct Case {
    const char* what;
    std::string body;  // empty: no such shell
  } cases[] = {{"shell missing", ""},
               {"shell fails", "exit 3"},
               {"no markers", "echo /somewhere"},
               {"empty PATH", "PATH=\neval \"$2\""},
               {"waits for a terminal", "read line; sleep 30"}};
  for (const auto& c : cases) {
    ::setenv("PATH", "/before", 1);
    if (c.body.empty())
      ::setenv("SHELL", (dir_.path() / "absent").c_str(), 1);
    else
      fake_shell(c.body);
    auto started = std::chrono::steady_clock::now();
    shell::import_login_shell_path(500);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << c.what;
    EXPECT_STREQ(std::getenv("PATH"), "/before") << c.what;
  }
}

}  // namespace
