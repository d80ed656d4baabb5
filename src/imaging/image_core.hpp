#pragma once
// The image core shared by the resizer, the colour report and the mockup renderer: decoding by
// content, PNG encoding, and writing an image file so that the old one is replaced only once
// the new one is complete.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/deleter.hpp"
#include "core/result.hpp"

namespace kestrune::imaging::image_core {

// Larger images are refused: their decoded pixels alone would take gigabytes.
inline constexpr uint64_t max_pixels = uint64_t{1} << 28;
// CMYK with alpha is the most a design has: a file of more bands (a TIFF may hold hundreds) is
// refused, as is one whose samples, as the file holds them, would take more than the largest
// ordinary image at the pixel limit, 16-bit RGB with alpha.
inline constexpr uint32_t max_bands = 5;
inline constexpr uint64_t max_sample_bytes = max_pixels * 4 * 2;

// Frees a buffer of the image library's allocator.
void free_library_buffer(void* buffer);
using PixelBuffer = kestrune::Unique<unsigned char, &free_library_buffer>;

// Decoded pixels, interleaved, rows top to bottom. Samples are 8 or 16 bits wide (16-bit
// samples in the machine's byte order); the alpha channel, when there is one, comes last.
struct Pixels {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bands = 0;
  bool sixteen_bit = false;
  bool has_alpha = false;
  int interpretation = 0;  // the image library's colour space of the samples
  PixelBuffer data;

  size_t sample_count() const { return size_t{width} * height * bands; }
  size_t byte_count() const { return sample_count() * (sixteen_bit ? 2 : 1); }
};

// Pixels of `width` x `height` shaped like `like`, not yet filled in.
kestrune::Result<Pixels> allocate_like(const Pixels& like, uint32_t width, uint32_t height);

// Decodes the file at `path` whatever its name says it is. Only PNG, JPEG, WebP, GIF and TIFF
// content opens (anything else is "not a known image format"), and only from a regular file.
// RGB and grey images keep their channels and depth; other colour spaces, such as CMYK, come
// out as RGB of the same depth.
kestrune::Result<Pixels> decode(const std::filesystem::path& path);

// Decodes the file at `path` as 8-bit RGBA (opaque where the file has no alpha).
kestrune::Result<Pixels> decode_rgba8(const std::filesystem::path& path);

kestrune::Result<std::string> encode_png(const Pixels& pixels);

// Writes `pixels` as PNG to `target`. When `target` is a symbolic link, the file it points to is
// replaced and the link stays. The data goes to a hidden temporary file beside the real target
// first and takes its name only once complete, so a crash leaves the old file whole. A file the
// user may not write is refused and left as it is; a replaced file keeps its mode, a new one
// follows the process's file-creation mask.
kestrune::Status write_png(const std::filesystem::path& target, const Pixels& pixels);

// A smaller PNG copy of an image for display, with the size of the image it was made from.
struct Thumbnail {
  std::string png;
  uint32_t source_width = 0;
  uint32_t source_height = 0;
};

// Scales the image read from `fd` (an open regular file; read from its start) down so that its
// shorter side is `min_side` pixels. Answers nullopt when the image is no larger than that, so
// the file itself is the better answer. Only the trusted formats open, as for `decode`.
kestrune::Result<std::optional<Thumbnail>> make_thumbnail(int fd, uint32_t min_side);

}  // namespace kestrune::imaging::image_core
