#include "shell/app_files.hpp"

#include <sys/stat.h>

#include "app/setup.hpp"
#include "shell/settings_store.hpp"

namespace shell {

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
  auto written = write_file_atomically(target, bytes);
  if (!written) return std::move(written).take_error();
  return target;
}

std::optional<std::string> decode_base64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

}  // namespace shell
