#pragma once
// Thumbnails of local images for the page, kept on disk between runs. A print-size design takes
// about a hundred megabytes once decoded, so the page asks for the size it draws and gets a
// small copy made by the image library instead.

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kestrune::shell::thumbnails {

// Sizes outside this range are not thumbnail requests.
inline constexpr uint32_t kMaxSide = 8192;

// The largest cache entry kept or answered.
inline constexpr uintmax_t kMaxEntryBytes = 64ull * 1024 * 1024;

// The cache is trimmed to these after a new entry, at most every kCleanEvery new entries.
inline constexpr std::chrono::hours kMaxAge{24 * 30};
inline constexpr uintmax_t kMaxCacheBytes = 512ull * 1024 * 1024;
inline constexpr unsigned kCleanEvery = 64;

// $XDG_CACHE_HOME/kestrune/thumbnails (by default ~/.cache/kestrune/thumbnails).
kestrune::Result<std::filesystem::path> cache_dir();

// The size a request's query asks for ("size=N", the thumbnail's shorter side in pixels), or
// nullopt when it asks for none or for one out of range.
std::optional<uint32_t> requested_side(std::string_view query);

struct Thumbnail {
  std::string png;
  uint32_t source_width = 0;
  uint32_t source_height = 0;
};

// The thumbnail of the regular file open as `fd` at `path` (described by `info`) whose shorter
// side is `min_side`: from the cache when one was made from the file as it is now, otherwise
// made and cached. nullopt when the image is no larger than that, or cannot be made smaller
// (the file itself is then the answer).
std::optional<Thumbnail> thumbnail_for(int fd, const std::string& path, const struct stat& info,
                                       uint32_t min_side);

// Removes entries older than `max_age`, then the least recently used ones until the rest take
// at most `max_bytes`, and temporary files that an ended write left behind.
void clean_cache(const std::filesystem::path& dir, std::chrono::seconds max_age,
                 uintmax_t max_bytes);

}  // namespace kestrune::shell::thumbnails
