#include "shell/app_files.hpp"

#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "app/setup.hpp"
#include "core/atomic_file.hpp"
#include "db/connection.hpp"

namespace kestrune::shell {

using kestrune::Error;

namespace {

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name != ".";
}

// The file name of the catalogue DATABASE_URL names, when that file is directly inside `dir`.
std::optional<std::string> catalogue_name_in(const std::filesystem::path& dir) {
  auto where = db::configured_location();
  if (!where.url) return std::nullopt;
  std::string path = *where.url;
  for (std::string_view scheme : {"sqlite://", "file:"}) {
    if (path.starts_with(scheme)) {
      path = path.substr(scheme.size());
      path = path.substr(0, path.find('?'));
      break;
    }
  }
  std::error_code ec;
  auto file = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
  auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(dir), ec);
  if (ec || file.parent_path() != folder) return std::nullopt;
  return file.filename().string();
}

// The directory's own files: hidden ones (the store, the settings key) and the catalogue with
// its journals and write-ahead log, which share the catalogue file's name as their beginning
// (the default catalogue, or the one DATABASE_URL names there).
bool is_reserved_name(const std::filesystem::path& dir, std::string_view name) {
  if (name.starts_with('.') || name.starts_with(app::kDefaultDatabaseFile)) return true;
  auto catalogue = catalogue_name_in(dir);
  return catalogue && !catalogue->empty() && name.starts_with(*catalogue);
}

}  // namespace

kestrune::Result<std::filesystem::path> write_app_file(const std::filesystem::path& dir,
                                                       std::string_view name,
                                                       std::string_view bytes) {
  if (!is_plain_file_name(name)) return Error{"not a plain file name: " + std::string(name)};
  if (is_reserved_name(dir, name)) return Error{"reserved file name: " + std::string(name)};
  auto target = std::filesystem::absolute(dir) / std::string(name);
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return Error{"not a regular file: " + target.string()};
  auto written = kestrune::write_file_atomically(target, bytes);
  if (!written) return std::move(written).take_error();
  return target;
}

}  // namespace kestrune::shell
