/*
 * Builds a complete temporary file first and then gives it the target's name in one step.
 * write_temp_file does the shared work and returns a TempFile that owns the temporary name.
 * Replacing uses rename, which takes over an existing target; creating uses link, which refuses
 * one. On every error path the TempFile destructor removes the temporary name.
 */
#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/unique_fd.hpp"

namespace kestrune {
namespace {

// A finished file under a temporary name beside its target; removed when dropped, so a failed
// or abandoned write leaves nothing behind.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  // The source is left with an empty path, which its destructor skips; otherwise both objects
  // would unlink the same file.
  TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  const std::string& path() const { return path_; }
  // The file now lives under its target's name only.
  void renamed() { path_.clear(); }

 private:
  std::string path_;
};

// Call this right after the failing call, before another library call can change errno.
std::string last_error() {
  return std::strerror(errno);
}

// For out/a.png this gives out/.a.png.XXXXXX, and .env gives .env.XXXXXX without a second dot. The
// file must sit in the target's folder because rename and link do not work across file systems.
std::string temp_pattern(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  if (!name.starts_with('.')) name.insert(0, ".");
  return (target.parent_path() / (name + ".XXXXXX")).string();
}

// Writes the pieces in order with as few calls as the kernel allows, going on after a short
// write from where it stopped.
Status write_all(int fd, std::span<const std::string_view> pieces) {
  // These entries are a working copy that is moved forward as bytes go out; the caller's pieces
  // stay unchanged.
  std::vector<iovec> left;
  left.reserve(pieces.size());
  for (auto piece : pieces)
    if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
  for (size_t first = 0; first < left.size();) {
    // The kernel rejects a call with more than IOV_MAX entries, so longer lists go out in several
    // rounds.
    const int count = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, left.data() + first, count);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too: empty pieces were left out, so a call that writes nothing
    // would otherwise repeat without progress.
    if (n <= 0) return Error{last_error()};
    // Takes the written bytes off the front of the list. With pieces of 5 and 10 bytes and 8
    // written, the first is used up and the second goes on at offset 3 with 7 bytes left.
    for (auto done = static_cast<size_t>(n); done > 0;) {
      iovec& piece = left[first];
      const size_t taken = std::min(done, piece.iov_len);
      piece.iov_base = static_cast<char*>(piece.iov_base) + taken;
      piece.iov_len -= taken;
      done -= taken;
      if (piece.iov_len == 0) ++first;
    }
  }
  return {};
}

Result<TempFile> write_temp_file(const std::filesystem::path& target,
                                 std::span<const std::string_view> pieces, mode_t mode) {
  std::string pattern = temp_pattern(target);
  // mkostemp replaces the XXXXXX in pattern itself, so afterwards pattern holds the real name of
  // the file.
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd) return Error{"cannot create " + pattern + ": " + last_error()};
  // Takes ownership of the name before the first write, so the returns below clean up by
  // themselves.
  TempFile temp(std::move(pattern));
  auto written = write_all(fd.get(), pieces);
  // mkostemp creates the file for its owner only, so the wanted mode is set explicitly; fchmod
  // ignores the umask. The flush comes before the file gets its final name, so that name does not
  // appear ahead of the data.
  if (written && (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0))
    written = Error{last_error()};
  // close can still report a write error, so its result counts. release gives up the descriptor
  // first, which keeps UniqueFd from closing it a second time.
  if (written && ::close(fd.release()) != 0) written = Error{last_error()};
  if (!written) return Error{"cannot write " + target.string() + ": " + written.error()};
  return temp;
}

}  // namespace

mode_t new_file_mode() {
  // Used when the status file cannot be read or has no Umask line.
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) {
      // Skips the six characters of "Umask:" and reads the rest as octal. A value of 0022 gives
      // 022, and 0666 without those bits is 0644.
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             mode_t mode) {
  return write_file_atomically(target, std::span(&bytes, 1), mode);
}

Status write_file_atomically(const std::filesystem::path& target,
                             std::span<const std::string_view> pieces, mode_t mode) {
  auto temp = write_temp_file(target, pieces, mode);
  if (!temp) return std::move(temp).take_error();
  if (::rename(temp->path().c_str(), target.c_str()) != 0)
    return Error{"cannot replace " + target.string() + ": " + last_error()};
  // The temporary name no longer exists, so the destructor must not unlink it: another writer
  // could have taken the same name by then.
  temp->renamed();
  return {};
}

Result<bool> create_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                    mode_t mode) {
  auto temp = write_temp_file(target, std::span(&bytes, 1), mode);
  if (!temp) return std::move(temp).take_error();
  // On success the file has two names for a moment; the destructor removes the temporary one and
  // the target keeps the data, so renamed must not be called here.
  if (::link(temp->path().c_str(), target.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  return Error{"cannot create " + target.string() + ": " + last_error()};
}

}  // namespace kestrune
