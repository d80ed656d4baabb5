#include "db/connection.hpp"

#include <sqlite3.h>

#include <cstdlib>

#include "core/text.hpp"
#include "db/dotenv.hpp"

namespace kestrune::db {
namespace {

// An in-memory or temporary database (":memory:", "file::memory:", a "file:" URI without a
// path) is a new empty one for every connection: what one command writes, the next never sees.
bool names_a_file(sqlite3* handle) {
  const char* file = sqlite3_db_filename(handle, "main");
  return file && *file;
}

}  // namespace

Location configured_location() {
  load_dotenv_once();
  const char* raw = std::getenv("DATABASE_URL");
  if (!raw || !*raw || !kestrune::is_valid_utf8(raw)) return {};
  return {std::string(raw)};
}

// Opens the catalogue ("sqlite://" is read as "file:"), creating the file when missing, with
// foreign keys on and a 5 s busy time-out so that concurrent writers wait for each other
// instead of losing a write. A location that opens no file (an in-memory database) is refused
// with "Error connecting to <url>". The connection has no mutex of its own: it is opened for
// one command's work and used by one thread at a time (a list written later goes out on the
// thread that read it).
Status Connection::open() {
  if (db_) return {};
  if (!where_.url) return Error{"DATABASE_URL must be set"};
  const std::string& url = *where_.url;
  std::string name = url;
  if (name.rfind("sqlite://", 0) == 0) name = "file:" + name.substr(9);

  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(
      name.c_str(), &handle,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, Close> opened(handle);  // owns the handle even when opening failed
  if (rc != SQLITE_OK || !names_a_file(handle)) return Error{"Error connecting to " + url};
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  if (sqlite3_exec(handle, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Error{"Error connecting to " + url};
  }
  db_ = std::move(opened);
  return {};
}

Result<Connection> establish_connection() {
  Connection connection(configured_location());
  if (auto opened = connection.open(); !opened) return std::move(opened).take_error();
  return connection;
}

}  // namespace kestrune::db
