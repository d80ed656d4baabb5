#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "core/unique_fd.hpp"

namespace kestrune {
namespace {

// A finished file under a temporary name beside its target; removed when dropped, so a failed
// or abandoned write leaves nothing behind.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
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

std::string last_error() {
  return std::strerror(errno);
}

std::string temp_pattern(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  if (!name.starts_with('.')) name.insert(0, ".");
  return (target.parent_path() / (name + ".XXXXXX")).string();
}

Status write_all(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Error{last_error()};
    done += static_cast<size_t>(n);
  }
  return {};
}

Result<TempFile> write_temp_file(const std::filesystem::path& target, std::string_view bytes,
                                 mode_t mode) {
  std::string pattern = temp_pattern(target);
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd) return Error{"cannot create " + pattern + ": " + last_error()};
  TempFile temp(std::move(pattern));
  auto written = write_all(fd.get(), bytes);
  if (written && (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0))
    written = Error{last_error()};
  if (written && ::close(fd.release()) != 0) written = Error{last_error()};
  if (!written) return Error{"cannot write " + target.string() + ": " + written.error()};
  return temp;
}

}  // namespace

mode_t new_file_mode() {
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             mode_t mode) {
  auto temp = write_temp_file(target, bytes, mode);
  if (!temp) return std::move(temp).take_error();
  if (::rename(temp->path().c_str(), target.c_str()) != 0)
    return Error{"cannot replace " + target.string() + ": " + last_error()};
  temp->renamed();
  return {};
}

Result<bool> create_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                    mode_t mode) {
  auto temp = write_temp_file(target, bytes, mode);
  if (!temp) return std::move(temp).take_error();
  if (::link(temp->path().c_str(), target.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  return Error{"cannot create " + target.string() + ": " + last_error()};
}

}  // namespace kestrune
