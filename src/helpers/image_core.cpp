#include "helpers/image_core.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/atomic_file.hpp"
#include "core/regular_file.hpp"
#include "helpers/png_writer.hpp"

namespace helpers::image_core {

void LibraryFree::operator()(void* p) const {
  g_free(p);
}

namespace {

using kestrune::Error;
using kestrune::Result;

struct Unref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImageHandle = std::unique_ptr<VipsImage, Unref>;

// The library's last error text, taken out of its shared buffer.
std::string library_error() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "unknown image library error" : text;
}

// Started on first use rather than at application start, so tests and tools that never start
// the application get it too. Its operation cache stays off: it would answer an earlier decode
// of a file that has since been overwritten in place.
kestrune::Status ensure_library() {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    if (VIPS_INIT("kestrune") != 0) {
      failure = "cannot start the image library: " + library_error();
      return;
    }
    vips_cache_set_max(0);
    // A file it cannot decode is reported once, by the caller, with its path; the library's
    // own warnings about the same file would only repeat that without saying which file.
    g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const char*, GLogLevelFlags, const char*, gpointer) {},
        nullptr);
  });
  if (!failure.empty()) return Error{failure};
  return {};
}

struct SourceUnref {
  void operator()(VipsSource* source) const { g_object_unref(source); }
};
using SourceHandle = std::unique_ptr<VipsSource, SourceUnref>;

// The only loaders a file is offered to, each asked in turn whether the content is its own.
// Whatever else the library could read (vector graphics that pull in other files, the
// ImageMagick module, matrix, CSV, FITS and the like) is never tried.
constexpr const char* trusted_loaders[] = {"pngload_source", "jpegload_source", "webpload_source",
                                           "gifload_source", "tiffload_source"};

const char* loader_for(VipsSource* source) {
  for (const char* loader : trusted_loaders)
    if (vips_foreign_is_a_source(loader, source)) return loader;
  return nullptr;
}

// Opens the file lazily; only the header is read here. A FIFO or a device is refused before
// anything reads from it. A truncated file is an error rather than an image whose missing rows
// are filled with black.
Result<ImageHandle> open_image(const std::filesystem::path& path) {
  if (auto started = ensure_library(); !started) return std::move(started).take_error();
  auto file = kestrune::open_regular_file(path);
  if (!file) return std::move(file).take_error();
  // The source reads through its own copy of the descriptor.
  SourceHandle source(vips_source_new_from_descriptor(file->get()));
  if (!source) return Error{library_error()};
  const char* loader = loader_for(source.get());
  if (!loader) return Error{"not a known image format"};
  VipsImage* raw = nullptr;
  if (vips_call(loader, source.get(), &raw, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                VIPS_FAIL_ON_TRUNCATED, nullptr) != 0)
    return Error{library_error()};
  ImageHandle image(raw);
  uint64_t pixels = uint64_t(image->Xsize) * uint64_t(image->Ysize);
  if (pixels > max_pixels) {
    return Error{"the image has " + std::to_string(image->Xsize) + "x" +
                 std::to_string(image->Ysize) + " pixels, more than the limit of " +
                 std::to_string(max_pixels)};
  }
  return image;
}

// Wraps each step of the library's "operation(in, &out, ...)" form.
template <class Step>
Result<ImageHandle> run_step(const ImageHandle& in, Step step) {
  VipsImage* out = nullptr;
  if (step(in.get(), &out) != 0) return Error{library_error()};
  return ImageHandle(out);
}

Result<Pixels> to_pixels(const ImageHandle& image) {
  Pixels pixels;
  pixels.width = static_cast<uint32_t>(image->Xsize);
  pixels.height = static_cast<uint32_t>(image->Ysize);
  pixels.bands = static_cast<uint32_t>(image->Bands);
  pixels.sixteen_bit = image->BandFmt == VIPS_FORMAT_USHORT;
  pixels.has_alpha = vips_image_hasalpha(image.get());
  pixels.interpretation = image->Type;
  size_t size = 0;
  pixels.data.reset(static_cast<unsigned char*>(vips_image_write_to_memory(image.get(), &size)));
  if (!pixels.data) return Error{library_error()};
  if (size != pixels.byte_count()) return Error{"unexpected decoded size"};
  return pixels;
}

bool is_rgb_or_grey(const VipsImage* image) {
  switch (image->Type) {
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
      return true;
    default:
      return false;
  }
}

// RGB and grey images keep their samples exactly, whatever profile they carry. Any other colour
// space the library can convert (above all CMYK, which the JPEG loader has already turned upright
// where it was written inverted) becomes RGB through the library's colour management, with the
// file's own profile where it has one; 8-bit samples stay 8-bit.
Result<ImageHandle> to_rgb_unless_rgb_or_grey(ImageHandle image) {
  if (is_rgb_or_grey(image.get()) || !vips_colourspace_issupported(image.get())) return image;
  const VipsInterpretation rgb =
      image->BandFmt == VIPS_FORMAT_UCHAR ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_RGB16;
  return run_step(image, [rgb](VipsImage* in, VipsImage** out) {
    return vips_colourspace(in, out, rgb, nullptr);
  });
}

// PNG holds 8- or 16-bit samples; other sample formats are brought to the nearer of the two.
Result<ImageHandle> to_png_depth(ImageHandle image) {
  switch (image->BandFmt) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_USHORT:
      return image;
    case VIPS_FORMAT_CHAR:
      return run_step(image, [](VipsImage* in, VipsImage** out) {
        return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
      });
    default:
      return run_step(image, [](VipsImage* in, VipsImage** out) {
        return vips_cast(in, out, VIPS_FORMAT_USHORT, nullptr);
      });
  }
}

Result<ImageHandle> wrap(const Pixels& pixels) {
  if (auto started = ensure_library(); !started) return std::move(started).take_error();
  VipsImage* raw = vips_image_new_from_memory(
      pixels.data.get(), pixels.byte_count(), static_cast<int>(pixels.width),
      static_cast<int>(pixels.height), static_cast<int>(pixels.bands),
      pixels.sixteen_bit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
  if (!raw) return Error{library_error()};
  ImageHandle image(raw);
  auto interpretation = static_cast<VipsInterpretation>(pixels.interpretation);
  return run_step(image, [interpretation](VipsImage* in, VipsImage** out) {
    return vips_copy(in, out, "interpretation", interpretation, nullptr);
  });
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
  auto image = open_image(path);
  if (!image) return std::move(image).take_error();
  auto rgb = to_rgb_unless_rgb_or_grey(std::move(*image));
  if (!rgb) return std::move(rgb).take_error();
  auto saveable = to_png_depth(std::move(*rgb));
  if (!saveable) return std::move(saveable).take_error();
  return to_pixels(*saveable);
}

Result<Pixels> decode_rgba8(const std::filesystem::path& path) {
  auto image = open_image(path);
  if (!image) return std::move(image).take_error();
  auto srgb = run_step(*image, [](VipsImage* in, VipsImage** out) {
    return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
  });
  if (!srgb) return std::move(srgb).take_error();
  if (!vips_image_hasalpha(srgb->get())) {
    srgb = run_step(*srgb, [](VipsImage* in, VipsImage** out) {
      return vips_bandjoin_const1(in, out, 255.0, nullptr);
    });
    if (!srgb) return std::move(srgb).take_error();
  }
  auto rgba = run_step(*srgb, [](VipsImage* in, VipsImage** out) {
    return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
  });
  if (!rgba) return std::move(rgba).take_error();
  return to_pixels(*rgba);
}

Result<std::string> encode_png(const Pixels& pixels) {
  if (auto encoded = png_writer::encode(pixels)) return std::move(*encoded);
  auto image = wrap(pixels);
  if (!image) return std::move(image).take_error();
  void* buffer = nullptr;
  size_t length = 0;
  // Colour layouts our own encoder does not write (such as CMYK) are converted by the library.
  if (vips_pngsave_buffer(image->get(), &buffer, &length, "compression", 6, "filter",
                          VIPS_FOREIGN_PNG_FILTER_ALL, "strip", TRUE, nullptr) != 0) {
    return Error{library_error()};
  }
  PixelBuffer owned(static_cast<unsigned char*>(buffer));
  return std::string(reinterpret_cast<const char*>(owned.get()), length);
}

kestrune::Status write_png(const std::filesystem::path& target, const Pixels& pixels) {
  auto real = real_target(target);
  if (auto writable = check_writable(real); !writable) return writable;
  auto encoded = encode_png(pixels);
  if (!encoded) return std::move(encoded).take_error();
  return kestrune::write_file_atomically(real, *encoded, mode_of(real));
}

}  // namespace helpers::image_core
