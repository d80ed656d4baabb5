#include "shell/assets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include "shell/loopback_server.hpp"
#include "shell/thumbnails.hpp"
#include "shell/unique_fd.hpp"

namespace kestrune::shell {

using kestrune::Error;

const EmbeddedFile* find_embedded(std::string_view path) {
  const auto& files = embedded_files();
  auto it = std::find_if(files.begin(), files.end(),
                         [&](const EmbeddedFile& f) { return f.path == path; });
  return it == files.end() ? nullptr : &*it;
}

std::string asset_path_for(std::string_view request_path) {
  while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  std::string_view last = request_path.substr(
      request_path.rfind('/') == std::string_view::npos ? 0 : request_path.rfind('/') + 1);
  if (last.find('.') == std::string_view::npos) return "index.html";
  return std::string(request_path);
}

std::string mime_type_for(std::string_view path) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"bmp", "image/bmp"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"txt", "text/plain; charset=utf-8"},
      {"csv", "text/csv; charset=utf-8"},
      {"wasm", "application/wasm"},
      {"psd", "image/vnd.adobe.photoshop"},
  };
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string extension(path.substr(dot + 1));
  for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = types.find(extension);
  return it == types.end() ? "application/octet-stream" : it->second;
}

kestrune::Result<std::string> gunzip(std::string_view packed) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return Error{"cannot start decompression"};
  std::string out;
  char buffer[65536];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    rc = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (rc == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  if (rc != Z_STREAM_END) return Error{"damaged compressed file"};
  return out;
}

namespace {

ServedFile not_found() {
  return ServedFile{404, "text/plain; charset=utf-8", "not found", false, {}};
}

// Whatever a local-file answer holds, it must not run as a page or be read as another type.
ServedFile sealed(ServedFile file) {
  file.headers.emplace_back("Content-Security-Policy", "sandbox");
  file.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return file;
}

// A local file's answer changes with the file, so whatever keeps one asks again each time and
// can tell by its tag whether the file is still the one it holds: the tag is made of what
// changes when the file is written or replaced (the change time also when a copy puts the old
// modification time back).
ServedFile versioned(ServedFile file, const struct stat& info) {
  const auto time = [](const struct timespec& t) {
    return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
  };
  file.headers.emplace_back("Cache-Control", "no-cache");
  file.headers.emplace_back("ETag", "\"" + std::to_string(info.st_dev) + "-" +
                                        std::to_string(info.st_ino) + "-" +
                                        std::to_string(info.st_size) + "-" + time(info.st_mtim) +
                                        "-" + time(info.st_ctim) + "\"");
  return file;
}

// The image type that a file's first bytes announce, or empty for anything else.
std::string image_type_of(std::string_view head) {
  if (head.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (head.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP")
    return "image/webp";
  return {};
}

// Reads to the end, or up to one byte past the size limit for a file that grew meanwhile.
std::optional<std::string> read_rest(int fd, std::string body) {
  char buffer[65536];
  while (body.size() <= kMaxLocalFileSize) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return body;
    if (n < 0 && errno != EINTR) return {};
    if (n > 0) body.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

bool is_local_file_path(std::string_view path) {
  return path.starts_with(kLocalFilePrefix);
}

// Checked and read through one open descriptor, so the file checked is the file served.
ServedFile serve_local_file(const std::string& path, std::optional<uint32_t> min_side) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
    return sealed(not_found());
  // Non-blocking, so that a FIFO named here cannot hold the caller.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uintmax_t>(info.st_size) > kMaxLocalFileSize)
    return sealed(not_found());
  std::string head(12, '\0');
  ssize_t n = ::read(fd.get(), head.data(), head.size());
  head.resize(n > 0 ? static_cast<size_t>(n) : 0);
  std::string type = image_type_of(head);
  if (type.empty()) return sealed(not_found());
  if (min_side) {
    if (auto thumbnail = thumbnails::thumbnail_for(fd.get(), path, info, *min_side)) {
      ServedFile file{200, "image/png", std::move(thumbnail->png), false, {}};
      file.headers.emplace_back(kSourceSizeHeader, std::to_string(thumbnail->source_width) + "x" +
                                                       std::to_string(thumbnail->source_height));
      return sealed(versioned(std::move(file), info));
    }
    // The file itself, read on after its first bytes.
    if (::lseek(fd.get(), static_cast<off_t>(head.size()), SEEK_SET) < 0)
      return sealed(not_found());
  }
  head.reserve(static_cast<size_t>(info.st_size) + 1);
  auto body = read_rest(fd.get(), std::move(head));
  if (!body) return sealed(not_found());
  return sealed(versioned(ServedFile{200, std::move(type), std::move(*body), false, {}}, info));
}

ServedFile serve_app_path(std::string_view raw_path, bool keep_gzip, std::string_view query) {
  if (is_local_file_path(raw_path))
    return serve_local_file(percent_decode(raw_path.substr(kLocalFilePrefix.size()), false),
                            thumbnails::requested_side(query));
  std::string path = asset_path_for(percent_decode(raw_path, false));
  const EmbeddedFile* file = find_embedded(path);
  if (!file) return not_found();
  if (keep_gzip) return ServedFile{200, mime_type_for(path), std::string(file->gzip), true, {}};
  auto body = gunzip(file->gzip);
  if (!body) return ServedFile{500, "text/plain; charset=utf-8", body.error(), false, {}};
  return ServedFile{200, mime_type_for(path), std::move(*body), false, {}};
}

}  // namespace kestrune::shell
