#pragma once
// A fixture for running upload commands in the program: kestrune-invoke on a scratch catalogue,
// the stand-in upload server on its fixed port, and a profile manager at the address the test
// names (moved there through KESTRUNE_GPMLOGIN_BASE).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process/support.hpp"
#include "support/temp_db.hpp"

namespace process_tests {

// Where the fixture's profile "u-1" is closed at the end of a run.
inline const std::string kCloseProfileU1 = "/api/v3/profiles/close/u-1";

struct Invoked {
  int exit_code = -1;
  std::string answer;  // the printed answer, or the rejection text
  std::string out;
};

class UploadProgram : public testing_support::MigratedDb {
 protected:
  virtual std::string manager_base() const = 0;

  void start_server() {
    server_ = std::make_unique<Child>(std::vector<std::string>{bin("kestrune-upload")});
    ASSERT_TRUE(wait_until_answering(kUploadServerBase + "/__control/log", std::chrono::seconds(5)))
        << server_->err();
  }

  void exec(const std::string& sql) {
    auto c = connect();
    ASSERT_TRUE(c.exec(sql)) << sql;
  }

  // What the stand-in received, oldest first.
  nlohmann::json requests() {
    return nlohmann::json::parse(http("GET", kUploadServerBase + "/__control/log").body);
  }

  Invoked invoke(const std::string& command, const nlohmann::json& args) {
    auto r = testing_support::run_process(
        {testing_support::bin("kestrune-invoke"), command, args.dump()},
        {"DATABASE_URL=" + db_path_, "XDG_DATA_HOME=" + (dir_.path() / "data").string(),
         "KESTRUNE_GPMLOGIN_BASE=" + manager_base(), "TZ=UTC"});
    const std::string& text = r.exit_code == 0 ? r.out : r.err;
    auto start = text.rfind('\n', text.size() - 2);
    auto last = text.substr(start == std::string::npos ? 0 : start + 1);
    if (!last.empty() && last.back() == '\n') last.pop_back();
    return {r.exit_code, last, r.out};
  }

  std::unique_ptr<Child> server_;
};

}  // namespace process_tests
