// Browser profiles: the profile table commands, and start, stop and sync against stand-in
// profile managers reached through the whole program.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shell/loopback_server.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

using dispatch::json;
using testing_support::call;

namespace {

// A stand-in profile manager on 127.0.0.1: answers by method and path (404 for anything else),
// and keeps "METHOD target" of every request. With `wait_for_pair` set, a list request is held
// until a second one arrives, so that two syncs write at the same moment.
class FakeManager {
 public:
  // What to send back for one method and path. The delay is applied before the answer goes out,
  // which lets a test play a manager that hangs.
  struct Route {
    int status = 200;
    std::string body;
    int delay_ms = 0;
  };

  // Port 0 lets the system pick a free port, so several managers can exist side by side. The
  // handler captures its own share of the state and not this object, because the detached server
  // thread can outlive the FakeManager that started it.
  FakeManager() : state_(std::make_shared<State>()) {
    auto server = shell::LoopbackServer::listen(
        0, [state = state_](const shell::HttpRequest& r) { return state->answer(r); });
    if (!server) throw std::runtime_error(server.error());
    // The port has to be read before the server is moved into its thread.
    port_ = (*server)->port();
    std::thread([s = std::move(*server)] { s->run(); }).detach();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The path is given without a query string, and setting the same method and path again replaces
  // the earlier route.
  void on(const std::string& method, const std::string& path, Route route) {
    std::lock_guard guard(state_->lock);
    state_->routes[method + " " + path] = std::move(route);
  }
  // Call this before any request is sent, as the flag is written without taking the lock.
  void hold_until_pair() { state_->pair = true; }
  // Returns a copy made under the lock, so the caller can compare it while the server goes on
  // receiving.
  std::vector<std::string> requests() const {
    std::lock_guard guard(state_->lock);
    return state_->received;
  }

 private:
  // Shared by the test thread and the server's handler; the lock guards the routes and the
  // received list.
  struct State {
    std::mutex lock;
    std::condition_variable arrived;
    std::map<std::string, Route> routes;
    std::vector<std::string> received;
    bool pair = false;

    shell::HttpResponse answer(const shell::HttpRequest& r) {
      Route route{404, "{}"};
      {
        // A unique_lock is needed because the wait below has to release the lock, or the second
        // request could never get in to be counted.
        std::unique_lock guard(lock);
        // The record keeps the full target while the lookup uses only the path: "GET
        // /open?profile_id=12" is recorded but answered by the route "GET /open". Escapes such as
        // %2F stay as sent in both.
        received.push_back(r.method + " " + r.target);
        if (auto it = routes.find(r.method + " " + r.path); it != routes.end()) route = it->second;
        if (pair) {
          arrived.notify_all();
          // The first request sleeps here until the second one is counted and wakes it; the second
          // finds the count already at 2 and passes straight through. The limit of ten seconds
          // lets a lone request be answered in the end.
          arrived.wait_for(guard, std::chrono::seconds(10), [&] { return received.size() >= 2; });
        }
      }
      // Sleeps after the lock is released, so a slow route blocks neither requests() nor other
      // requests.
      std::this_thread::sleep_for(std::chrono::milliseconds(route.delay_ms));
      return {route.status, {{"Content-Type", "application/json"}}, route.body};
    }
  };
  std::shared_ptr<State> state_;
  uint16_t port_ = 0;
};

// The profile_id in the answer is fixed, whichever profile was asked for. The case "a b/c" still
// expects a port from it, so the program must not insist that the two ids match.
std::string gpm_start_answer(const std::string& address) {
  return json{{"success", true},
              {"message", "ok"},
              {"data",
               {{"remote_debugging_address", address},
                {"profile_id", "u-1"},
                {"browser_location", "/b"},
                {"driver_path", "/d"}}}}
      .dump();
}

}  // namespace

class Profiles : public testing_support::MigratedDb {
 protected:
  // Writes a row directly, without going through a command. The profile_id argument fills
  // antidetect_profile_id, while the column named profile_id is set to 5 so that a later sync can
  // be seen to keep it. A failed insert ends only this helper and not the calling test.
  void add_row(const std::string& profile_id, const std::string& manager,
               const std::string& name = "P",
               const std::string& created_at = "2025-01-01 10:00:00") {
    auto c = connect();
    ASSERT_TRUE(
        c.run("INSERT INTO antidetect_profiles (profile_id, name, status, created_at, "
              "antidetect_name, antidetect_profile_id) VALUES (5, ?, 'running', ?, ?, ?)",
              {name, created_at, manager, profile_id}));
  }

  // Runs one command in the program, every manager moved to `manager_base`.
  testing_support::ProcessResult invoke(const std::string& command, const json& args,
                                        const std::string& manager_base) {
    // DATABASE_URL points at the fixture's own file, so the program sees rows added by add_row()
    // and the test can read what the program wrote.
    return testing_support::run_process(
        {testing_support::bin("kestrune-invoke"), command, args.dump()},
        {"DATABASE_URL=" + db_path_, "XDG_DATA_HOME=" + (dir_.path() / "data").string(),
         "KESTRUNE_GPMLOGIN_BASE=" + manager_base, "KESTRUNE_GENLOGIN_BASE=" + manager_base,
         "KESTRUNE_OMNILOGIN_BASE=" + manager_base});
  }

  // Takes the last printed line, newline included; anything the program reported before its answer
  // is cut off.
  static std::string answer_of(const testing_support::ProcessResult& r) {
    auto start = r.out.rfind('\n', r.out.size() - 2);
    return r.out.substr(start == std::string::npos ? 0 : start + 1);
  }

  // One text per row in the order of creation, such as "7|A|genlogin|running|5", ending with the
  // profile_id column. The coalesce is there because joining a NULL status would turn the whole
  // text into NULL.
  std::vector<std::string> rows() {
    return column(
        "SELECT antidetect_profile_id || '|' || name || '|' || antidetect_name || '|' || "
        "coalesce(status, 'NULL') || '|' || profile_id FROM antidetect_profiles ORDER BY id");
  }
};

TEST_F(Profiles, StartClosesThenStartsThroughTheRowsManagerWithItsPortRule) {
  // An empty address stands for an empty body; the start answer is read whatever its status.
  struct Case {
    std::string manager, id, stop_path, start_path, start_target;
    int status;
    std::string address, answer;
  } cases[] = {
      {"gpm", "u-1", "/api/v3/profiles/close/u-1", "/api/v3/profiles/start/u-1",
       "/api/v3/profiles/start/u-1", 200, "127.0.0.1:9222",
       R"({"port":"9222","driver_path":"/d"})"},
      {"gpm", "a b/c", "/api/v3/profiles/close/a%20b%2Fc", "/api/v3/profiles/start/a%20b%2Fc",
       "/api/v3/profiles/start/a%20b%2Fc", 500, "localhost:9222",
       R"({"port":"localhost:9222","driver_path":"/d"})"},
      {"gpm", "u-2", "/api/v3/profiles/close/u-2", "/api/v3/profiles/start/u-2",
       "/api/v3/profiles/start/u-2", 200, "", "null"},
      {"omnilogin", "12", "/stop/12", "/open", "/open?profile_id=12", 200, "localhost:9333",
       R"({"port":"9333","driver_path":"/o"})"},
      {"omnilogin", "a&b", "/stop/a%26b", "/open", "/open?profile_id=a%26b", 200, "127.0.0.1:9333",
       R"({"port":"127.0.0.1:9333","driver_path":"/o"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manager + " " + c.id);
    // A new manager for each case starts with an empty request list, while the rows of earlier
    // cases stay in the table under other ids.
    FakeManager manager;
    add_row(c.id, c.manager);
    manager.on("GET", c.stop_path, {200, "{}"});
    std::string body =
        c.address.empty() ? ""
        : c.manager == "gpm"
            ? gpm_start_answer(c.address)
            : json{{"drive_location", "/o"}, {"remote_debug_address", c.address}}.dump();
    manager.on("GET", c.start_path, {c.status, body});
    auto r = invoke("start_antidetect_profile", {{"antidetect_profile_id", c.id}}, manager.base());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(answer_of(r), c.answer + "\n");
    // Comparing the full list fixes the order, stop before start, and rules out any further
    // request.
    EXPECT_EQ(manager.requests(),
              (std::vector<std::string>{"GET " + c.stop_path, "GET " + c.start_target}));
    // Compares two truth values: the error line must be printed when the start body was empty and
    // must be absent otherwise.
    EXPECT_EQ(r.out.find("\nerror, ") != std::string::npos, c.address.empty()) << r.out;
  }
}

TEST_F(Profiles, GenloginStartReadsItsIdAsANumberAndItsAnswerStrictly) {
  // The row keeps the text "+7", which is also what the command is given, but the requests below
  // carry the parsed number 7.
  add_row("+7", "genlogin");
  // The port must be a string that appears once: a number or a repeated member makes the answer
  // null. A success of false does not stop a port from being used, whereas status 500 does. An
  // empty printed list means the output is not checked for that case.
  struct Case {
    const char* what;
    FakeManager::Route start;
    std::string answer;
    std::vector<std::string> printed;
  } cases[] = {
      {"a start that says it failed is still used",
       {200, R"({"success":false,"data":{"port":"9333"}})"},
       R"({"port":"9333","driver_path":null})",
       {"ok to stop", "running profile"}},
      {"an error status", {500, "{}"}, "null", {"ok to stop", "running profile", "failed to run"}},
      {"a port given as a number", {200, R"({"success":true,"data":{"port":9333}})"}, "null", {}},
      {"a member given twice",
       {200, R"({"success":true,"data":{"port":"1","port":"2"}})"},
       "null",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeManager manager;
    manager.on("PUT", "/backend/profiles/7/stop", {200, "{}"});
    manager.on("PUT", "/backend/profiles/7/start", c.start);  // the detail answers 404
    auto r = invoke("start_antidetect_profile", {{"antidetect_profile_id", "+7"}}, manager.base());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(answer_of(r), c.answer + "\n");
    // The middle request asks for the profile's details. It gets a 404 here, yet the start still
    // follows.
    EXPECT_EQ(manager.requests(),
              (std::vector<std::string>{"PUT /backend/profiles/7/stop", "GET /backend/profiles/7",
                                        "PUT /backend/profiles/7/start"}));
    for (const auto& line : c.printed)
      EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << " in " << r.out;
  }
}

TEST_F(Profiles, StartWithoutAUsableRowSendsNothing) {
  // "abc" cannot be read as a number, and "007" is read as 7 under a manager name spelled with
  // capitals.
  add_row("abc", "genlogin");
  add_row("007", "GenLogin");
  FakeManager manager;
  // The start route would succeed, so the null answers below come from the rows and not from the
  // manager.
  manager.on("PUT", "/backend/profiles/7/start", {200, R"({"success":true,"data":{"port":"1"}})"});

  auto unknown =
      invoke("start_antidetect_profile", {{"antidetect_profile_id", "u-9"}}, manager.base());
  EXPECT_EQ(answer_of(unknown), "null\n");
  auto not_a_number =
      invoke("start_antidetect_profile", {{"antidetect_profile_id", "abc"}}, manager.base());
  EXPECT_EQ(answer_of(not_a_number), "null\n");
  // The message is looked for twice, the second search beginning just past the first match, since
  // one find could not tell one report from two.
  auto first = not_a_number.out.find("Error abc\n");
  ASSERT_NE(first, std::string::npos) << not_a_number.out;
  EXPECT_NE(not_a_number.out.find("Error abc\n", first + 1), std::string::npos)
      << "reported by the stop and by the start";
  EXPECT_TRUE(manager.requests().empty());

  // A manager name in other letters starts through GenLogin, and is not stopped at all.
  auto other_case =
      invoke("start_antidetect_profile", {{"antidetect_profile_id", "007"}}, manager.base());
  EXPECT_EQ(answer_of(other_case), R"({"port":"1","driver_path":null})"
                                   "\n");
  EXPECT_EQ(manager.requests(),
            (std::vector<std::string>{"GET /backend/profiles/7", "PUT /backend/profiles/7/start"}));
}

TEST_F(Profiles, SyncWritesEachListedProfileOnceByItsIdText) {
  // Has the same id text as the first listed profile but another manager, an older date and
  // profile_id 5, to show what a sync replaces and what it keeps.
  add_row("7", "omnilogin", "old", "2024-05-05 05:05:05");
  FakeManager manager;
  // The list is used although success is false. Status 2 is stored as running and status 1 as off,
  // and a profile whose id is null or absent is stored under "0".
  manager.on("GET", "/backend/profiles",
             {200, R"({"success":false,"code":"x","message":"m","data":{"items":[
                 {"id":7,"profile_data":{"name":"A"},"status":2},
                 {"id":null,"profile_data":{"name":"B1"},"status":0},
                 {"profile_data":{"name":"B2"},"status":2},
                 {"id":-3,"profile_data":{"name":"C"},"status":1,"wsEndpoint":null}],
                 "pagination":{"next":2}}})"});
  auto r = invoke("sync_antidetect_profiles", {{"antidetect_name", "genlogin"}}, manager.base());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Four listed; the two without an id land on one row, written twice.
  EXPECT_EQ(answer_of(r), R"({"listed":4,"stored":4})"
                          "\n");
  // A single request, even though the answer names a next page.
  EXPECT_EQ(manager.requests(), (std::vector<std::string>{"GET /backend/profiles?limit=1000"}));
  // Row 7 takes the new name, manager and status but keeps its profile_id of 5; newly created rows
  // get 0. Of the two profiles without an id, the later one, B2, is what remains.
  EXPECT_EQ(rows(), (std::vector<std::string>{"7|A|genlogin|running|5", "0|B2|genlogin|running|0",
                                              "-3|C|genlogin|off|0"}));
  EXPECT_EQ(scalar("SELECT created_at FROM antidetect_profiles WHERE antidetect_profile_id = '7'"),
            "2024-05-05 05:05:05");

  // Here gpm gives its ids as text and omnilogin as numbers. Ids "0" and -3 match rows made by the
  // genlogin sync above, so those rows change manager and no second ones are added.
  manager.on("GET", "/api/v3/profiles", {200, R"({"success":true,"message":"","data":[
                 {"id":"0","name":"G","browser_type":"c","profile_path":"/p"},
                 {"id":"u-2","name":"H","browser_type":"c","profile_path":"/p"}]})"});
  manager.on("GET", "/profiles", {200, R"({"docs":[{"id":-3,"name":"O"}]})"});
  for (const auto& [name, answer] : {std::pair{"gpm", R"({"listed":2,"stored":2})"},
                                     std::pair{"omnilogin", R"({"listed":1,"stored":1})"}}) {
    auto synced = invoke("sync_antidetect_profiles", {{"antidetect_name", name}}, manager.base());
    ASSERT_EQ(synced.exit_code, 0) << synced.err;
    EXPECT_EQ(answer_of(synced), std::string(answer) + "\n");
  }
  // Row 7 was in neither of these lists and is still there: a sync adds and updates but does not
  // delete.
  EXPECT_EQ(rows(), (std::vector<std::string>{"7|A|genlogin|running|5", "0|G|gpm|off|0",
                                              "-3|O|omnilogin|off|0", "u-2|H|gpm|off|0"}));
}

TEST_F(Profiles, AnUnreadableListWritesNothingAndSaysWhyAndAnUnknownManagerIsNotAsked) {
  // Each body has one defect for its manager. For genlogin: an id given as text, an id one above
  // the 32-bit maximum of 2147483647, a code given as a number, and no pagination member. For gpm:
  // an id given as a number, and no browser_type. The last two are not JSON at all, one of them
  // with status 500.
  struct Case {
    std::string manager, path, body;
    int status = 200;
  } unreadable[] = {
      {"genlogin", "/backend/profiles",
       R"({"success":true,"code":"","message":"","data":{"items":[{"id":"7","profile_data":{"name":"A"},"status":2}],"pagination":null}})"},
      {"genlogin", "/backend/profiles",
       R"({"success":true,"code":"","message":"","data":{"items":[{"id":2147483648,"profile_data":{"name":"A"},"status":2}],"pagination":null}})"},
      {"genlogin", "/backend/profiles",
       R"({"success":true,"code":0,"message":"","data":{"items":[],"pagination":null}})"},
      {"genlogin", "/backend/profiles",
       R"({"success":true,"code":"","message":"","data":{"items":[{"id":1,"profile_data":{"name":"A"},"status":2}]}})"},
      {"gpm", "/api/v3/profiles",
       R"({"success":true,"message":"","data":[{"id":1,"name":"G","browser_type":"c","profile_path":"/p"}]})"},
      {"gpm", "/api/v3/profiles",
       R"({"success":true,"message":"","data":[{"id":"1","name":"G","profile_path":"/p"}]})"},
      {"omnilogin", "/profiles", "<html>busy</html>"},
      {"gpm", "/api/v3/profiles", "<html>Internal Server Error</html>", 500},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.body);
    FakeManager manager;
    manager.on("GET", c.path, {c.status, c.body});
    auto r = invoke("sync_antidetect_profiles", {{"antidetect_name", c.manager}}, manager.base());
    EXPECT_EQ(r.exit_code, 1);
    const std::string why =
        "the profile list could not be read (HTTP " + std::to_string(c.status) + "): ";
    EXPECT_EQ(r.err.rfind(why, 0), 0u) << r.err;
    // The extra one allows for a closing newline, so some explanation must follow the prefix.
    EXPECT_GT(r.err.size(), why.size() + 1) << r.err;
    EXPECT_EQ(manager.requests().size(), 1u);
    EXPECT_TRUE(rows().empty());
    // The request address (printed by two of the managers), then one error line.
    auto lines = r.out.substr(r.out.find("\n", r.out.find("[Peers] OmniLogin")) + 1);
    // Counting begins after the OmniLogin start-up line. Genlogin is the manager that does not
    // print its request address, so it has one line fewer.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.manager == "genlogin" ? 1 : 2)
        << lines;
  }
  FakeManager manager;
  // Manager names are matched exactly: neither other capitals nor the longer "gpmlogin" is taken
  // for a known one.
  for (const char* name : {"GenLogin", "gpmlogin", ""}) {
    auto r = invoke("sync_antidetect_profiles", {{"antidetect_name", name}}, manager.base());
    EXPECT_EQ(answer_of(r), "null\n");
  }
  EXPECT_TRUE(manager.requests().empty());
}

TEST_F(Profiles, TwoSyncsAtOnceCreateEachProfileOnce) {
  json items = json::array();
  for (int i = 0; i < 150; ++i)
    items.push_back({{"id", "p" + std::to_string(i)},
                     {"name", "N"},
                     {"browser_type", "c"},
                     {"profile_path", "/p"}});
  FakeManager manager;
  // Holding both list requests until the pair is complete makes the two programs start writing 150
  // rows at nearly the same time. Otherwise one could finish before the other began and the test
  // would prove little.
  manager.hold_until_pair();
  manager.on("GET", "/api/v3/profiles",
             {200, json{{"success", true}, {"message", ""}, {"data", items}}.dump()});
  auto sync = [&] {
    return invoke("sync_antidetect_profiles", {{"antidetect_name", "gpm"}}, manager.base());
  };
  // The async policy matters: a deferred task would run only at get(), one sync after the other,
  // and the first would sit out the manager's ten-second wait.
  auto first = std::async(std::launch::async, sync);
  auto second = std::async(std::launch::async, sync);
  EXPECT_EQ(answer_of(first.get()), R"({"listed":150,"stored":150})"
                                    "\n");
  EXPECT_EQ(answer_of(second.get()), R"({"listed":150,"stored":150})"
                                     "\n");
  // The total and the distinct count must both be 150; a profile inserted by both syncs would
  // raise only the total.
  EXPECT_EQ(scalar("SELECT count(*) FROM antidetect_profiles"), "150");
  EXPECT_EQ(scalar("SELECT count(DISTINCT antidetect_profile_id) FROM antidetect_profiles"), "150");
}

TEST_F(Profiles, ASyncTellsHowManyListedProfilesItCouldNotStore) {
  FakeManager manager;
  manager.on("GET", "/profiles", {200, R"({"docs":[{"id":1,"name":"O"}]})"});
  auto other_writer = connect();
  // An open exclusive transaction keeps every other connection from writing, so the program can
  // fetch the list but cannot store the profile.
  ASSERT_TRUE(other_writer.exec("BEGIN EXCLUSIVE"));
  auto r = invoke("sync_antidetect_profiles", {{"antidetect_name", "omnilogin"}}, manager.base());
  // Released before the checks, so that an early exit from the test or the read in rows() does not
  // meet the lock.
  ASSERT_TRUE(other_writer.exec("ROLLBACK"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(answer_of(r), R"({"listed":1,"stored":0})"
                          "\n");
  EXPECT_TRUE(rows().empty());
}

TEST_F(Profiles, AManagerThatNeverAnswersIsGivenUpOn) {
  FakeManager manager;
  // The delay of 60 seconds is longer than the 50 allowed below, so the test passes only if the
  // program stops waiting by itself. Unlike an unreadable list, this ends in a null answer.
  manager.on("GET", "/backend/profiles", {200, "{}", 60000});
  auto began = std::chrono::steady_clock::now();
  auto r = invoke("sync_antidetect_profiles", {{"antidetect_name", "genlogin"}}, manager.base());
  EXPECT_EQ(answer_of(r), "null\n");
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(50));
  EXPECT_TRUE(rows().empty());
}

TEST_F(Profiles, TheTableCommandsListReadAndDelete) {
  add_row("g-1", "genlogin", "first", "2025-01-01 10:00:00");
  add_row("m-1", "gpm", "newest", "2025-03-01 10:00:00");
  add_row("o-1", "omnilogin", "middle", "2025-02-01 10:00:00");
  // Shares the id "g-1" with the first row, so that one delete has two rows to remove.
  add_row("g-1", "genlogin", "twin", "2024-01-01 10:00:00");

  // No name contains "zzz" and only two rows belong to genlogin, yet all four are expected back,
  // ordered by created_at with the newest first.
  auto listed = call("query_antidetect_profiles",
                     R"({"search_term": "zzz", "antidetect_platform": "genlogin"})");
  ASSERT_TRUE(listed.resolved) << listed.error();
  std::vector<std::string> names;
  for (const auto& row : listed.value) names.push_back(row["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"newest", "middle", "first", "twin"}));
  // The dump fixes the order of the members as well, and shows the stored "2025-03-01 10:00:00"
  // answered with a T between date and time.
  EXPECT_EQ(listed.value[0].dump(),
            R"({"id":2,"profile_id":5,"name":"newest","antidetect_profile_id":"m-1",)"
            R"("status":"running","created_at":"2025-03-01T10:00:00","antidetect_name":"gpm"})");

  // This command looks up the table's own id, here the third row inserted, whereas delete goes by
  // antidetect_profile_id.
  EXPECT_EQ(call("get_antidetect_profile", R"({"id_value": 3})").value["name"], "middle");
  auto none = call("get_antidetect_profile", R"({"id_value": 99})");
  EXPECT_TRUE(none.resolved);
  EXPECT_TRUE(none.value.is_null());

  // Deleting an id that matches nothing gives the same null as deleting one that matches two rows.
  for (const char* id : {"g-1", "nope"}) {
    auto deleted = call("delete_antidetect_profile", json{{"antidetect_profile_id", id}});
    EXPECT_TRUE(deleted.resolved);
    EXPECT_TRUE(deleted.value.is_null());
  }
  EXPECT_EQ(column("SELECT antidetect_profile_id FROM antidetect_profiles ORDER BY id"),
            (std::vector<std::string>{"m-1", "o-1"}));

  auto c = connect();
  // Once the table is gone the two reads part ways: fetching one profile is rejected with a prefix
  // and more text, while listing resolves to an empty array.
  ASSERT_TRUE(c.exec("DROP TABLE antidetect_profiles"));
  auto failed = call("get_antidetect_profile", R"({"id_value": 3})");
  EXPECT_FALSE(failed.resolved);
  EXPECT_EQ(failed.error().rfind("Error retrieving merch_metadata: ", 0), 0u) << failed.error();
  auto empty = call("query_antidetect_profiles", R"({"search_term": ""})");
  EXPECT_EQ(empty.value, json::array());
}
