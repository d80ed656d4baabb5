#include "db/connection.hpp"

#include <cstdlib>

#include "core/text.hpp"
#include "db/dotenv.hpp"

namespace db {
namespace {

// An in-memory or temporary database (":memory:", "file::memory:", a "file:" URI without a
// path) is a new empty one for every connection: what one command writes, the next never sees.
bool names_a_file(sqlite3* handle) {
  const char* file = sqlite3_db_filename(handle, "main");
  return file && *file;
}

}  // namespace

Result<Connection> establish_connection() {
  load_dotenv_once();
  const char* raw = std::getenv("DATABASE_URL");
  if (!raw || !*raw || !kestrune::is_valid_utf8(raw)) return Error{"DATABASE_URL must be set"};
  std::string url = raw;
  std::string name = url;
  if (name.rfind("sqlite://", 0) == 0) name = "file:" + name.substr(9);

  sqlite3* handle = nullptr;
  // No mutex around each call: a connection is opened for one command's work and used by one
  // thread at a time (a list written later goes out on the thread that read it).
  int rc = sqlite3_open_v2(
      name.c_str(), &handle,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection connection(handle);  // owns the handle even when opening failed
  if (rc != SQLITE_OK || !names_a_file(handle)) return Error{"Error connecting to " + url};
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  if (!connection.exec("PRAGMA foreign_keys = ON")) return Error{"Error connecting to " + url};
  return connection;
}

}  // namespace db
