#include "db/connection.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The file a connection has open, to tell whether the catalogue's path still names it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(sqlite3* handle) {
  const char* file = sqlite3_db_filename(handle, "main");
  struct stat info {};
  if (!file || !*file || ::stat(file, &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// The statements kept with each open connection, by handle.
class KeptStatements {
 public:
  std::optional<sqlite3_stmt*> find(sqlite3* handle, std::string_view sql) {
    std::lock_guard lock(mutex_);
    auto it = by_handle_.find(handle);
    if (it == by_handle_.end()) return std::nullopt;
    for (const auto& [text, stmt] : it->second) {
      if (text == sql) return sqlite3_stmt_busy(stmt) ? nullptr : stmt;
    }
    return std::nullopt;
  }

  void add(sqlite3* handle, std::string_view sql, sqlite3_stmt* stmt) {
    std::lock_guard lock(mutex_);
    by_handle_[handle].emplace_back(std::string(sql), stmt);
  }

  // Whether every statement still prepared on the handle is a kept one at rest.
  bool only_kept_at_rest(sqlite3* handle) {
    std::lock_guard lock(mutex_);
    auto it = by_handle_.find(handle);
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr); stmt;
         stmt = sqlite3_next_stmt(handle, stmt)) {
      if (it == by_handle_.end() || sqlite3_stmt_busy(stmt)) return false;
      const auto& kept = it->second;
      if (std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.second == stmt; }))
        return false;
    }
    return true;
  }

  void finalize(sqlite3* handle) {
    std::vector<std::pair<std::string, sqlite3_stmt*>> finalizing;
    {
      std::lock_guard lock(mutex_);
      auto it = by_handle_.find(handle);
      if (it == by_handle_.end()) return;
      finalizing.swap(it->second);
      by_handle_.erase(it);
    }
    for (const auto& k : finalizing) sqlite3_finalize(k.second);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<sqlite3*, std::vector<std::pair<std::string, sqlite3_stmt*>>> by_handle_;
};

KeptStatements& kept_statements() {
  // Never destroyed, like the kept connections that use it.
  static KeptStatements& kept = *std::make_unique<KeptStatements>().release();
  return kept;
}

struct KeptConnection {
  std::thread::id thread;
  std::string url;
  sqlite3* handle;
  FileIdentity file;
};

// The idle connections of every thread, so that the exit step can close them all.
class KeptConnections {
 public:
  sqlite3* take(const std::string& url) {
    std::optional<KeptConnection> found;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(kept_.begin(), kept_.end(), [&](const KeptConnection& k) {
        return k.thread == std::this_thread::get_id() && k.url == url;
      });
      if (it == kept_.end()) return nullptr;
      found = std::move(*it);
      kept_.erase(it);
    }
    auto identity = identity_of(found->handle);
    if (identity && *identity == found->file) return found->handle;
    close_handle(found->handle);
    return nullptr;
  }

  void keep_or_close(const std::string& url, sqlite3* handle) {
    auto identity = is_idle(handle) ? identity_of(handle) : std::nullopt;
    sqlite3* closing = handle;
    {
      std::lock_guard lock(mutex_);
      if (identity && !closed_) {
        auto it = std::find_if(kept_.begin(), kept_.end(), [](const KeptConnection& k) {
          return k.thread == std::this_thread::get_id();
        });
        if (it == kept_.end()) {
          kept_.push_back({std::this_thread::get_id(), url, handle, *identity});
          closing = nullptr;
        } else {
          // The thread keeps the catalogue it used last.
          closing = it->handle;
          *it = {std::this_thread::get_id(), url, handle, *identity};
        }
      }
    }
    if (closing) close_handle(closing);
  }

  void close_all() {
    std::vector<KeptConnection> closing;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      closing.swap(kept_);
    }
    for (const auto& k : closing) close_handle(k.handle);
  }

  // A thread that ends closes its idle connection.
  void close_thread(std::thread::id thread) {
    sqlite3* closing = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(kept_.begin(), kept_.end(),
                             [&](const KeptConnection& k) { return k.thread == thread; });
      if (it == kept_.end()) return;
      closing = it->handle;
      kept_.erase(it);
    }
    close_handle(closing);
  }

 private:
  // No transaction left open (one is rolled back first) and no statement left but the kept
  // ones, at rest.
  static bool is_idle(sqlite3* handle) {
    if (!sqlite3_get_autocommit(handle))
      sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return sqlite3_get_autocommit(handle) && kept_statements().only_kept_at_rest(handle);
  }

  std::mutex mutex_;
  std::vector<KeptConnection> kept_;
  bool closed_ = false;
};

KeptConnections& kept_connections() {
  // Never destroyed: threads may still hand connections back while the process ends.
  static KeptConnections& kept = *std::make_unique<KeptConnections>().release();
  return kept;
}

struct ThreadEnd {
  ~ThreadEnd() { kept_connections().close_thread(std::this_thread::get_id()); }
};

void close_kept_at_thread_end() {
  thread_local ThreadEnd end;
  (void)end;
}

}  // namespace

void close_handle(sqlite3* handle) {
  if (!handle) return;
  kept_statements().finalize(handle);
  sqlite3_close_v2(handle);
}

std::optional<sqlite3_stmt*> kept_statement(sqlite3* handle, std::string_view sql) {
  return kept_statements().find(handle, sql);
}

void keep_statement(sqlite3* handle, std::string_view sql, sqlite3_stmt* stmt) {
  kept_statements().add(handle, sql, stmt);
}

sqlite3* take_kept_connection(const std::string& url) {
  return kept_connections().take(url);
}

void keep_or_close(const std::string& url, sqlite3* handle) {
  close_kept_at_thread_end();
  kept_connections().keep_or_close(url, handle);
}

void close_kept_connections() {
  kept_connections().close_all();
}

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

  if (sqlite3* kept = take_kept_connection(url)) {
    db_ = std::unique_ptr<sqlite3, Close>(kept, Close{url});
    return {};
  }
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
  db_ = std::unique_ptr<sqlite3, Close>(opened.release(), Close{url});
  return {};
}

Result<Connection> establish_connection() {
  Connection connection(configured_location());
  if (auto opened = connection.open(); !opened) return std::move(opened).take_error();
  return connection;
}

}  // namespace kestrune::db
