#include "imaging/image_core.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/atomic_file.hpp"
#include "core/module.hpp"
#include "core/regular_file.hpp"
#include "image_library/image_library.h"
#include "imaging/png_writer.hpp"

namespace kestrune::imaging::image_core {

void free_library_buffer(void* buffer) {
  g_free(buffer);
}

namespace {

using kestrune::Error;
using kestrune::Result;

constexpr const char* module_name = "kestrune-image-library.so";

// The module is loaded on the first image rather than at start-up: the image library brings
// about a hundred shared libraries that catalogue work never needs.
Result<const KestruneImageLibrary*> image_library() {
  static std::once_flag once;
  static const KestruneImageLibrary* table = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    auto entry = kestrune::module_entry(module_name, "kestrune_image_library", "the image library");
    if (!entry) {
      failure = entry.error();
      return;
    }
    table = reinterpret_cast<const KestruneImageLibrary* (*)()>(*entry)();
  });
  if (!table) return Error{failure};
  return table;
}

// The module's error text, freed once read.
Error library_failure(const KestruneImageLibrary& library, char* text) {
  Error error{text ? text : "unknown image library error"};
  library.free_buffer(text);
  return error;
}

// The one place an image file is opened: a FIFO or a device is refused before anything reads
// from it, and the content is decoded only by the module's trusted loaders.
Result<Pixels> open_image(const std::filesystem::path& path, KestruneDecodeLayout layout) {
  auto library = image_library();
  if (!library) return std::move(library).take_error();
  auto file = kestrune::open_regular_file(path);
  if (!file) return std::move(file).take_error();
  KestruneRawPixels raw{};
  char* error = nullptr;
  const KestruneDecodeLimits limits{max_pixels, max_bands, max_sample_bytes};
  if ((*library)->decode(file->get(), layout, &limits, &raw, &error) != 0)
    return library_failure(**library, error);
  Pixels pixels;
  pixels.width = raw.width;
  pixels.height = raw.height;
  pixels.bands = raw.bands;
  pixels.sixteen_bit = raw.sixteen_bit != 0;
  pixels.has_alpha = raw.has_alpha != 0;
  pixels.interpretation = raw.interpretation;
  pixels.data.reset(raw.data);
  if (raw.size != pixels.byte_count()) return Error{"unexpected decoded size"};
  return pixels;
}

// The file a write to `target` really replaces: links are followed to their end.
std::filesystem::path real_target(const std::filesystem::path& target) {
  std::error_code ec;
  auto resolved = std::filesystem::weakly_canonical(target, ec);
  return ec ? target : resolved;
}

// A replaced file keeps its mode; a new one gets what the process's file-creation mask allows.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return kestrune::new_file_mode();
  return st.st_mode & 07777;
}

// The new data reaches `real` by a rename, which the folder's permissions allow even where the
// file's own forbid writing: so a file the user could not write is refused here.
kestrune::Status check_writable(const std::filesystem::path& real) {
  if (::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return {};
  return Error{"cannot write " + real.string() + ": " + std::strerror(errno)};
}

}  // namespace

Result<Pixels> allocate_like(const Pixels& like, uint32_t width, uint32_t height) {
  Pixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.bands = like.bands;
  pixels.sixteen_bit = like.sixteen_bit;
  pixels.has_alpha = like.has_alpha;
  pixels.interpretation = like.interpretation;
  pixels.data.reset(static_cast<unsigned char*>(g_try_malloc(pixels.byte_count())));
  if (!pixels.data && pixels.byte_count() != 0) return Error{"out of memory"};
  return pixels;
}

Result<Pixels> decode(const std::filesystem::path& path) {
  return open_image(path, kestrune_keep_layout);
}

Result<Pixels> decode_rgba8(const std::filesystem::path& path) {
  return open_image(path, kestrune_rgba8);
}

Result<std::string> encode_png(const Pixels& pixels) {
  if (auto encoded = png_writer::encode(pixels)) return std::move(*encoded);
  // Colour layouts our own encoder does not write are converted by the library.
  auto library = image_library();
  if (!library) return std::move(library).take_error();
  const KestruneRawPixels raw{pixels.width,       pixels.height,      pixels.bands,
                              pixels.sixteen_bit, pixels.has_alpha,   pixels.interpretation,
                              pixels.data.get(),  pixels.byte_count()};
  unsigned char* png = nullptr;
  size_t length = 0;
  char* error = nullptr;
  if ((*library)->encode_png(&raw, &png, &length, &error) != 0)
    return library_failure(**library, error);
  PixelBuffer owned(png);
  return std::string(reinterpret_cast<const char*>(owned.get()), length);
}

kestrune::Status write_png(const std::filesystem::path& target, const Pixels& pixels) {
  auto real = real_target(target);
  if (auto writable = check_writable(real); !writable) return writable;
  if (auto pieces = png_writer::encode_pieces(pixels)) {
    const auto views = pieces->views();
    return kestrune::write_file_atomically(real, views, mode_of(real));
  }
  auto encoded = encode_png(pixels);
  if (!encoded) return std::move(encoded).take_error();
  return kestrune::write_file_atomically(real, *encoded, mode_of(real));
}

Result<std::optional<Thumbnail>> make_thumbnail(int fd, uint32_t min_side) {
  auto library = image_library();
  if (!library) return std::move(library).take_error();
  unsigned char* png = nullptr;
  size_t length = 0;
  Thumbnail thumbnail;
  char* error = nullptr;
  const KestruneDecodeLimits limits{max_pixels, max_bands, max_sample_bytes};
  int made = (*library)->thumbnail_png(fd, min_side, &limits, &png, &length,
                                       &thumbnail.source_width, &thumbnail.source_height, &error);
  if (made < 0) return library_failure(**library, error);
  if (made > 0) return std::optional<Thumbnail>();
  PixelBuffer owned(png);
  thumbnail.png.assign(reinterpret_cast<const char*>(owned.get()), length);
  return std::optional<Thumbnail>(std::move(thumbnail));
}

}  // namespace kestrune::imaging::image_core
