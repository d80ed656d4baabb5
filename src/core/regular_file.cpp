/*
 * Opens the path first and then checks the type on the descriptor, so the file checked is the very
 * file the caller reads.
 */
#include "core/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kestrune {

Result<UniqueFd> open_regular_file(const std::filesystem::path& path) {
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return Error{std::strerror(errno)};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Error{std::strerror(errno)};
  if (!S_ISREG(info.st_mode)) return Error{"not a regular file"};
  return fd;
}

}  // namespace kestrune
