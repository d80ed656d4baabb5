#include "shell/thumbnails.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/console.hpp"
#include "core/libcrypto.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "imaging/image_core.hpp"
#include "imaging/worker_threads.hpp"
#include "shell/loopback_server.hpp"
#include "shell/unique_fd.hpp"

namespace kestrune::shell::thumbnails {

namespace fs = std::filesystem;
using kestrune::Error;

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// Where the chunk after the header chunk begins: the signature, then IHDR's length, type,
// 13 bytes of data and checksum.
constexpr size_t kAfterHeaderChunk = 8 + 4 + 4 + 13 + 4;
// A text chunk that carries the size of the image a cached thumbnail was made from, so that a
// cache hit can tell it without opening the image.
constexpr std::string_view kSourceSizeKey = "Source size";
constexpr std::chrono::hours kAbandonedWriteAge{1};

using Made = kestrune::Result<std::optional<imaging::image_core::Thumbnail>>;

// A page may ask for a hundred thumbnails at once, each request on a thread of its own. A
// print-size PNG is made into one on a single thread, streaming its rows through a few
// megabytes, so they are made on a fixed set of threads, one per usable processor: the
// allocator keeps a heap for each thread that has used one, and a hundred requests' heaps would
// each keep the megabytes of the last design they streamed.
class Makers {
 public:
  Makers() {
    const size_t wanted = imaging::usable_cores();
    for (size_t i = 0; i < wanted; ++i) {
      try {
        std::thread([this] { work(); }).detach();
        ++threads_;
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  static Makers& instance() {
    // Never destroyed: its threads wait on it while the process ends.
    static Makers* makers = std::make_unique<Makers>().release();
    return *makers;
  }

  // Makes the thumbnail on one of the threads and waits for it; on the calling thread when no
  // thread could be started.
  Made make(int fd, uint32_t min_side) {
    std::packaged_task<Made()> task(
        [fd, min_side] { return imaging::image_core::make_thumbnail(fd, min_side); });
    auto made = task.get_future();
    if (threads_ == 0) {
      task();
      return made.get();
    }
    {
      std::lock_guard guard(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
    return made.get();
  }

 private:
  // Runs tasks for the life of the process.
  void work() {
    while (true) {
      std::packaged_task<Made()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<Made()>> tasks_;
  size_t threads_ = 0;  // set while constructing, read only after
};

void put_u32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

uint32_t get_u32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string source_size_text(uint32_t width, uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string with_source_size(const Thumbnail& thumbnail) {
  std::string data = std::string(kSourceSizeKey) + '\0' +
                     source_size_text(thumbnail.source_width, thumbnail.source_height);
  std::string chunk;
  put_u32(chunk, static_cast<uint32_t>(data.size()));
  std::string typed = "tEXt" + data;
  chunk += typed;
  put_u32(chunk, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  std::string png = thumbnail.png;
  png.insert(kAfterHeaderChunk, chunk);
  return png;
}

std::optional<uint32_t> parse_number(std::string_view text) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// A cached file back as a thumbnail; nullopt when it is not one this code wrote.
std::optional<Thumbnail> read_cached(std::string png) {
  if (!png.starts_with(kPngSignature) || png.size() < kAfterHeaderChunk + 12) return {};
  uint32_t length = get_u32(png, kAfterHeaderChunk);
  if (png.substr(kAfterHeaderChunk + 4, 4) != "tEXt" ||
      png.size() < kAfterHeaderChunk + 12 + length)
    return {};
  std::string_view data = std::string_view(png).substr(kAfterHeaderChunk + 8, length);
  std::string key = std::string(kSourceSizeKey) + '\0';
  if (!data.starts_with(key)) return {};
  data.remove_prefix(key.size());
  size_t times = data.find('x');
  if (times == std::string_view::npos) return {};
  auto width = parse_number(data.substr(0, times));
  auto height = parse_number(data.substr(times + 1));
  if (!width || !height) return {};
  return Thumbnail{std::move(png), *width, *height};
}

// The whole file, when it holds at most `limit` bytes.
std::optional<std::string> read_at_most(int fd, size_t limit) {
  std::string body;
  char buffer[65536];
  while (body.size() <= limit) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return body;
    if (n < 0 && errno != EINTR) return {};
    if (n > 0) body.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

// The entry's name: a digest of everything that tells this file's content and the size asked,
// so a file written again (or replaced by another under its name) is never answered from an
// entry made before. The change time is in it because a copy that keeps its times (cp -p,
// touch -r) writes over the file at the same size with the old modification time, and only
// the change time, which no program can set back, still tells. Nothing when libcrypto cannot
// be loaded: thumbnails are then made afresh.
std::optional<std::string> entry_name(const std::string& path, const struct stat& info,
                                      uint32_t min_side) {
  auto crypto = kestrune::libcrypto::calls();
  if (!crypto) return std::nullopt;
  std::string key =
      path + '\0' + std::to_string(min_side) + '\0' + std::to_string(info.st_mtim.tv_sec) + '.' +
      std::to_string(info.st_mtim.tv_nsec) + '\0' + std::to_string(info.st_ctim.tv_sec) + '.' +
      std::to_string(info.st_ctim.tv_nsec) + '\0' + std::to_string(info.st_size) + '\0' +
      std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  (*crypto)->digest(key.data(), key.size(), digest, &length, (*crypto)->sha256(), nullptr);
  return kestrune::hex_text(digest, length) + ".png";
}

// Whether an open cache file may be answered: a regular file of this user that no one else
// can write and that is no larger than an entry this code keeps. Anything else under an
// entry's name was put there by someone or something else.
bool trusted_entry(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size >= 0 &&
         static_cast<uintmax_t>(info.st_size) <= kMaxEntryBytes;
}

std::optional<Thumbnail> cached(const fs::path& entry) {
  // Non-blocking, so that a FIFO under an entry's name cannot hold the request.
  UniqueFd fd(::open(entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !trusted_entry(info)) return {};
  auto bytes = read_at_most(fd.get(), kMaxEntryBytes);
  if (!bytes) return {};
  // Its time is its last use: the size limit drops the entries used longest ago first.
  ::futimens(fd.get(), nullptr);
  return read_cached(std::move(*bytes));
}

void clean_now_and_then(const fs::path& dir) {
  static std::atomic<unsigned> written{0};
  if (written.fetch_add(1) % kCleanEvery == 0)
    clean_cache(dir, std::chrono::duration_cast<std::chrono::seconds>(kMaxAge), kMaxCacheBytes);
}

void store(const fs::path& dir, const fs::path& entry, const std::string& png) {
  // Such an entry would never be answered.
  if (png.size() > kMaxEntryBytes) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    kestrune::print_line("Cannot keep thumbnails in " + dir.string() + ": " + ec.message());
    return;
  }
  if (auto written = kestrune::write_file_atomically(entry, png, 0600); !written) {
    kestrune::print_line("Cannot keep a thumbnail in " + dir.string() + ": " + written.error());
    return;
  }
  clean_now_and_then(dir);
}

struct Entry {
  fs::path path;
  fs::file_time_type time;
  uintmax_t size;
};

}  // namespace

kestrune::Result<fs::path> cache_dir() {
  const char* cache_home = std::getenv("XDG_CACHE_HOME");
  if (cache_home && cache_home[0] == '/') return fs::path(cache_home) / kIdentifier / "thumbnails";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / ".cache" / kIdentifier / "thumbnails";
  return Error{"no cache directory: neither XDG_CACHE_HOME nor HOME is set"};
}

std::optional<uint32_t> requested_side(std::string_view query) {
  for (const auto& [name, value] : parse_query(query)) {
    if (name != "size") continue;
    auto side = parse_number(value);
    if (side && *side >= 1 && *side <= kMaxSide) return side;
    return {};
  }
  return {};
}

std::optional<Thumbnail> thumbnail_for(int fd, const std::string& path, const struct stat& info,
                                       uint32_t min_side) {
  auto dir = cache_dir();
  std::optional<fs::path> entry;
  auto name = dir ? entry_name(path, info, min_side) : std::nullopt;
  if (name) {
    entry = *dir / *name;
    if (auto hit = cached(*entry)) return hit;
  }
  auto made = Makers::instance().make(fd, min_side);
  if (!made || !*made) return {};
  Thumbnail thumbnail{std::move((*made)->png), (*made)->source_width, (*made)->source_height};
  if (entry) {
    thumbnail.png = with_source_size(thumbnail);
    store(*dir, *entry, thumbnail.png);
  }
  return thumbnail;
}

void clean_cache(const fs::path& dir, std::chrono::seconds max_age, uintmax_t max_bytes) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  std::vector<Entry> kept;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    auto time = it->last_write_time(entry_ec);
    auto size = it->file_size(entry_ec);
    if (entry_ec) continue;
    const std::string name = it->path().filename().string();
    const auto age = now - time;
    const bool abandoned_write = name.starts_with('.') && age > kAbandonedWriteAge;
    const bool entry = !name.starts_with('.') && it->path().extension() == ".png";
    if (abandoned_write || (entry && age > max_age)) {
      fs::remove(it->path(), entry_ec);
    } else if (entry) {
      kept.push_back(Entry{it->path(), time, size});
    }
  }
  uintmax_t total = 0;
  for (const auto& entry : kept) total += entry.size;
  if (total <= max_bytes) return;
  std::sort(kept.begin(), kept.end(),
            [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (const auto& entry : kept) {
    if (total <= max_bytes) break;
    std::error_code remove_ec;
    if (fs::remove(entry.path, remove_ec)) total -= entry.size;
  }
}

}  // namespace kestrune::shell::thumbnails
