#pragma once
// The user interface files compiled into the program (gzip-compressed) and the answers the app's
// own origin gives: UI files, and local files under "/__file/".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace kestrune::shell {

struct EmbeddedFile {
  std::string_view path;  // relative, "/"-separated, e.g. "assets/index.js"
  std::string_view gzip;  // the compressed bytes
  size_t size;            // the size once decompressed
};

// Every embedded UI file (generated at build time).
const std::vector<EmbeddedFile>& embedded_files();

const EmbeddedFile* find_embedded(std::string_view path);

// The embedded file that answers a request path: the path without its leading "/", or
// "index.html" when the last segment has no extension (so the page's own routes reload).
std::string asset_path_for(std::string_view request_path);

std::string mime_type_for(std::string_view path);

kestrune::Result<std::string> gunzip(std::string_view packed);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ServedFile {
  int status = 200;
  std::string mime;
  std::string body;
  bool gzipped = false;  // body is still gzip-compressed
  HeaderList headers;    // sent as they are, besides the content type
};

inline constexpr std::string_view kLocalFilePrefix = "/__file/";

// Local files are the user's own and never trusted as pages: at most this large, and only
// images whose first bytes say PNG, JPEG or WebP.
inline constexpr uintmax_t kMaxLocalFileSize = 256ull * 1024 * 1024;

// Whether `path` (of the app's origin, as the page or the transport sees it) names a local file.
bool is_local_file_path(std::string_view path);

// The header of a thumbnail answer that gives the size of the image it was made from, as
// "<width>x<height>"; the page shows that size where it shows an image's size.
inline constexpr std::string_view kSourceSizeHeader = "X-Source-Size";

// Answers a path of the app's origin (still percent-encoded, without query or fragment) and
// its query (still percent-encoded). `keep_gzip`: hand embedded files over compressed, for a
// client that accepts gzip. A local file's query may ask for a size ("size=N").
ServedFile serve_app_path(std::string_view raw_path, bool keep_gzip, std::string_view query = {});

// A regular local file named by its absolute path, served as an image that can never run as a
// page: anything but a PNG, JPEG or WebP image within the size limit answers 404. With
// `min_side`, an image larger than that answers a PNG thumbnail whose shorter side is
// `min_side` pixels instead of the file itself.
ServedFile serve_local_file(const std::string& path, std::optional<uint32_t> min_side = {});

}  // namespace kestrune::shell
