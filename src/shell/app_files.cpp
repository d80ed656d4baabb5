#include "shell/app_files.hpp"

#include <sys/stat.h>

#include "app/setup.hpp"
#include "core/atomic_file.hpp"

namespace kestrune::shell {

using kestrune::Error;

namespace {

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name != ".";
}

// The directory's own files: hidden ones (the store, the settings key) and the catalogue with
// its journals, which share the catalogue file's name as their beginning.
bool is_reserved_name(std::string_view name) {
  return name.starts_with('.') || name.starts_with(app::kDefaultDatabaseFile);
}

}  // namespace

kestrune::Result<std::filesystem::path> write_app_file(const std::filesystem::path& dir,
                                                       std::string_view name,
                                                       std::string_view bytes) {
  if (!is_plain_file_name(name)) return Error{"not a plain file name: " + std::string(name)};
  if (is_reserved_name(name)) return Error{"reserved file name: " + std::string(name)};
  auto target = std::filesystem::absolute(dir) / std::string(name);
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return Error{"not a regular file: " + target.string()};
  auto written = kestrune::write_file_atomically(target, bytes);
  if (!written) return std::move(written).take_error();
  return target;
}

}  // namespace kestrune::shell
