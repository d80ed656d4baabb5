// The image-library module: decoding through libvips' own PNG, JPEG, WebP, GIF and TIFF loaders
// only, colour conversion, and PNG encoding of the layouts our own writer leaves to it.

#include "image_library/image_library.h"

#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "image_library/file_checks.hpp"

namespace kestrune::image_library {
namespace {

struct Unref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImageHandle = std::unique_ptr<VipsImage, Unref>;

struct SourceUnref {
  void operator()(VipsSource* source) const { g_object_unref(source); }
};
using SourceHandle = std::unique_ptr<VipsSource, SourceUnref>;

struct RegionUnref {
  void operator()(VipsRegion* region) const { g_object_unref(region); }
};
using RegionHandle = std::unique_ptr<VipsRegion, RegionUnref>;

struct GFree {
  void operator()(void* buffer) const { g_free(buffer); }
};
using Buffer = std::unique_ptr<unsigned char, GFree>;

// The library's last error text, taken out of its shared buffer in one step, so that no other
// thread can clear it between the reading and the clearing.
std::string library_error() {
  std::unique_ptr<char, GFree> copy(vips_error_buffer_copy());
  std::string text = copy ? copy.get() : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "unknown image library error" : text;
}

int failed(const std::string& text, char** error) {
  *error = g_strdup(text.c_str());
  return -1;
}

// Its operation cache stays off: it would answer an earlier decode of a file that has since
// been overwritten in place.
bool library_started(std::string& failure) {
  static std::once_flag once;
  static std::string start_failure;
  std::call_once(once, [] {
    // The library loads every module in "<prefix>/lib/.../vips-modules-X.Y" when it starts
    // (ImageMagick, HEIF, PDF and others, each with its own tree of libraries), which is most
    // of its start-up time; none of them is ever asked to decode. A prefix under a file holds
    // no such folder. The library would otherwise set this variable itself, to its real prefix.
    g_setenv("VIPSHOME", "/dev/null", TRUE);
    if (VIPS_INIT("kestrune") != 0) {
      start_failure = "cannot start the image library: " + library_error();
      return;
    }
    vips_cache_set_max(0);
    // A file it cannot decode is reported once, by the caller, with its path; the library's
    // own warnings about the same file would only repeat that without saying which file.
    g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const char*, GLogLevelFlags, const char*, gpointer) {},
        nullptr);
  });
  failure = start_failure;
  return failure.empty();
}

// Wraps each step of the library's "operation(in, &out, ...)" form; a null handle on failure.
template <class Step>
ImageHandle run_step(const ImageHandle& in, Step step) {
  VipsImage* out = nullptr;
  if (step(in.get(), &out) != 0) return nullptr;
  return ImageHandle(out);
}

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

// Refuses images beyond `limits` from their header alone. Counting bytes as well as pixels
// keeps an image of many bands (a TIFF may have hundreds) or of wide samples from taking
// gigabytes.
std::string beyond_limits(const VipsImage* image, const KestruneDecodeLimits& limits) {
  const uint64_t pixels = uint64_t(image->Xsize) * uint64_t(image->Ysize);
  if (pixels > limits.pixels)
    return "the image has " + std::to_string(image->Xsize) + "x" + std::to_string(image->Ysize) +
           " pixels, more than the limit of " + std::to_string(limits.pixels);
  if (uint64_t(image->Bands) > limits.bands)
    return "the image has " + std::to_string(image->Bands) + " bands, more than the limit of " +
           std::to_string(limits.bands);
  const uint64_t bytes = pixels * uint64_t(image->Bands) * vips_format_sizeof(image->BandFmt);
  if (bytes > limits.sample_bytes)
    return "the image's samples take " + std::to_string(bytes) + " bytes, more than the limit of " +
           std::to_string(limits.sample_bytes);
  return "";
}

// Only the header is read here, and the file's structure is walked. A truncated file is an
// error rather than an image whose missing rows are filled with black.
ImageHandle open_image(int fd, const KestruneDecodeLimits& limits, std::string& failure,
                       const char** used_loader = nullptr) {
  // The source reads through its own copy of the descriptor.
  SourceHandle source(vips_source_new_from_descriptor(fd));
  const char* loader = source ? loader_for(source.get()) : nullptr;
  VipsImage* raw = nullptr;
  if (!loader) {
    failure = source ? "not a known image format" : library_error();
    return nullptr;
  }
  if (vips_call(loader, source.get(), &raw, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                VIPS_FAIL_ON_TRUNCATED, nullptr) != 0) {
    failure = library_error();
    return nullptr;
  }
  ImageHandle image(raw);
  if (used_loader) *used_loader = loader;
  failure = beyond_limits(image.get(), limits);
  if (failure.empty()) failure = damage_in(fd, loader);
  return failure.empty() ? std::move(image) : nullptr;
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
ImageHandle to_rgb_unless_rgb_or_grey(ImageHandle image) {
  if (is_rgb_or_grey(image.get()) || !vips_colourspace_issupported(image.get())) return image;
  const VipsInterpretation rgb =
      image->BandFmt == VIPS_FORMAT_UCHAR ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_RGB16;
  return run_step(image, [rgb](VipsImage* in, VipsImage** out) {
    return vips_colourspace(in, out, rgb, nullptr);
  });
}

// PNG holds 8- or 16-bit samples; other sample formats are brought to the nearer of the two.
ImageHandle to_png_depth(ImageHandle image) {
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

ImageHandle to_rgba8(ImageHandle image) {
  auto srgb = run_step(image, [](VipsImage* in, VipsImage** out) {
    return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
  });
  if (srgb && !vips_image_hasalpha(srgb.get())) {
    srgb = run_step(srgb, [](VipsImage* in, VipsImage** out) {
      return vips_bandjoin_const1(in, out, 255.0, nullptr);
    });
  }
  if (!srgb) return nullptr;
  return run_step(srgb, [](VipsImage* in, VipsImage** out) {
    return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
  });
}

// Computes every pixel on the calling thread, a strip of rows at a time, into one buffer. The
// library's own thread pool (behind its write-to-memory call) can report success before its
// last worker has reported a failure, handing out a buffer part of which was never written;
// here a strip that fails ends the decode before anything is handed out.
Buffer compute_pixels(VipsImage* image, size_t& size, std::string& failure) {
  const size_t row = VIPS_IMAGE_SIZEOF_LINE(image);
  size = row * size_t(image->Ysize);
  Buffer pixels(static_cast<unsigned char*>(g_try_malloc(std::max<size_t>(size, 1))));
  RegionHandle region(pixels ? vips_region_new(image) : nullptr);
  if (!region) {
    failure = pixels ? library_error() : "out of memory for " + std::to_string(size) + " bytes";
    return nullptr;
  }
  // Strips of about a megabyte: the decoders deliver rows in order, so a strip is read once.
  const int strip = int(
      std::clamp<size_t>((size_t{1} << 20) / std::max<size_t>(row, 1), 1, size_t(image->Ysize)));
  for (int top = 0; top < image->Ysize; top += strip) {
    const VipsRect rect{0, top, image->Xsize, std::min(strip, image->Ysize - top)};
    if (vips_region_prepare(region.get(), &rect) != 0) {
      failure = library_error();
      return nullptr;
    }
    for (int y = top; y < top + rect.height; ++y)
      std::memcpy(pixels.get() + size_t(y) * row, VIPS_REGION_ADDR(region.get(), 0, y), row);
  }
  return pixels;
}

int decode(int fd, int layout, const KestruneDecodeLimits* limits, KestruneRawPixels* out,
           char** error) {
  std::string failure;
  if (!library_started(failure)) return failed(failure, error);
  ImageHandle image = open_image(fd, *limits, failure);
  if (!image) return failed(failure, error);
  image = layout == kestrune_rgba8 ? to_rgba8(std::move(image))
                                   : to_png_depth(to_rgb_unless_rgb_or_grey(std::move(image)));
  if (!image) return failed(library_error(), error);
  *out = KestruneRawPixels{};
  out->width = static_cast<uint32_t>(image->Xsize);
  out->height = static_cast<uint32_t>(image->Ysize);
  out->bands = static_cast<uint32_t>(image->Bands);
  out->sixteen_bit = image->BandFmt == VIPS_FORMAT_USHORT;
  out->has_alpha = vips_image_hasalpha(image.get());
  out->interpretation = image->Type;
  Buffer pixels = compute_pixels(image.get(), out->size, failure);
  if (!pixels) return failed(failure, error);
  out->data = pixels.release();
  return 0;
}

ImageHandle wrap(const KestruneRawPixels& pixels) {
  ImageHandle image(vips_image_new_from_memory(
      pixels.data, pixels.size, static_cast<int>(pixels.width), static_cast<int>(pixels.height),
      static_cast<int>(pixels.bands), pixels.sixteen_bit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR));
  if (!image) return nullptr;
  auto interpretation = static_cast<VipsInterpretation>(pixels.interpretation);
  return run_step(image, [interpretation](VipsImage* in, VipsImage** out) {
    return vips_copy(in, out, "interpretation", interpretation, nullptr);
  });
}

int encode_png(const KestruneRawPixels* pixels, unsigned char** png, size_t* length, char** error) {
  std::string failure;
  if (!library_started(failure)) return failed(failure, error);
  ImageHandle image = wrap(*pixels);
  if (!image) return failed(library_error(), error);
  void* buffer = nullptr;
  if (vips_pngsave_buffer(image.get(), &buffer, length, "compression", 6, "filter",
                          VIPS_FOREIGN_PNG_FILTER_ALL, "strip", TRUE, nullptr) != 0)
    return failed(library_error(), error);
  *png = static_cast<unsigned char*>(buffer);
  return 0;
}

void free_buffer(void* buffer) {
  g_free(buffer);
}

bool rewound(int fd) {
  return ::lseek(fd, 0, SEEK_SET) == 0;
}

// What a web view draws without surprises: 8-bit samples, sRGB or grey.
ImageHandle to_display_8bit(ImageHandle image) {
  const bool display_space =
      image->Type == VIPS_INTERPRETATION_sRGB || image->Type == VIPS_INTERPRETATION_B_W;
  if (image->BandFmt == VIPS_FORMAT_UCHAR && display_space) return image;
  if (vips_colourspace_issupported(image.get())) {
    const VipsInterpretation space = image->Bands - vips_image_hasalpha(image.get()) == 1
                                         ? VIPS_INTERPRETATION_B_W
                                         : VIPS_INTERPRETATION_sRGB;
    image = run_step(image, [space](VipsImage* in, VipsImage** out) {
      return vips_colourspace(in, out, space, nullptr);
    });
  }
  if (!image || image->BandFmt == VIPS_FORMAT_UCHAR) return image;
  return run_step(image, [](VipsImage* in, VipsImage** out) {
    return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
  });
}

// Blocks of at least this side keep the float copy of the means (four bytes a sample) no
// larger than the 8-bit image itself.
constexpr int kSmallestBlock = 2;

int block_side(const VipsImage* image, int width, int height) {
  const double shrink = std::max(double(image->Xsize) / width, double(image->Ysize) / height);
  return std::max(1, int(std::floor(shrink / 2)));
}

// Print-size designs are 8-bit PNG files, sRGB or grey, mostly with alpha. A PNG cannot be
// shrunk while it loads, and the library's own thumbnail premultiplies every one of its pixels
// as floats on several threads. Here each block of pixels is summed with integers instead, on
// the calling thread, while the rows stream from the decoder; only the small result takes the
// same float path as before (premultiplied, a lanczos3 reduce to the final size, then back).
bool streams_through_box_sums(VipsImage* image, const char* loader, int width, int height) {
  const bool grey_or_rgb =
      image->Type == VIPS_INTERPRETATION_sRGB || image->Type == VIPS_INTERPRETATION_B_W;
  return std::strcmp(loader, "pngload_source") == 0 && image->BandFmt == VIPS_FORMAT_UCHAR &&
         image->Coding == VIPS_CODING_NONE && grey_or_rgb && image->Bands >= 1 &&
         image->Bands <= 4 && vips_image_get_orientation(image) == 1 &&
         block_side(image, width, height) >= kSmallestBlock;
}

// Adds one row to the sums of its blocks of `block` pixels: colour weighted by alpha (so that
// see-through pixels lend no colour to their neighbours), then alpha itself.
void add_row(const unsigned char* row, int width, int bands, bool alpha, int block,
             uint64_t* sums) {
  const int colours = alpha ? bands - 1 : bands;
  for (int x = 0; x < width; sums += bands) {
    const int end = std::min(x + block, width);
    uint64_t block_sums[4] = {0, 0, 0, 0};
    for (; x < end; ++x) {
      const unsigned char* pixel = row + size_t(x) * bands;
      const uint64_t weight = alpha ? pixel[colours] : 1;
      for (int c = 0; c < colours; ++c) block_sums[c] += pixel[c] * weight;
      if (alpha) block_sums[colours] += weight;
    }
    for (int c = 0; c < bands; ++c) sums[c] += block_sums[c];
  }
}

// The mean of each `block` x `block` square (smaller at the right and bottom edges), as float
// samples premultiplied the way the library premultiplies (colour times alpha over 255).
ImageHandle block_means(VipsImage* image, int block, std::string& failure) {
  const int width = image->Xsize, height = image->Ysize, bands = image->Bands;
  const bool alpha = vips_image_hasalpha(image);
  const int out_width = (width + block - 1) / block, out_height = (height + block - 1) / block;
  std::vector<uint64_t> sums(size_t(out_width) * bands);
  std::vector<float> means(size_t(out_width) * out_height * bands);
  RegionHandle region(vips_region_new(image));
  if (!region) {
    failure = library_error();
    return nullptr;
  }
  for (int out_y = 0; out_y < out_height; ++out_y) {
    const VipsRect rect{0, out_y * block, width, std::min(block, height - out_y * block)};
    if (vips_region_prepare(region.get(), &rect) != 0) {
      failure = library_error();
      return nullptr;
    }
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = rect.top; y < rect.top + rect.height; ++y)
      add_row(VIPS_REGION_ADDR(region.get(), 0, y), width, bands, alpha, block, sums.data());
    float* out = means.data() + size_t(out_y) * out_width * bands;
    for (int out_x = 0; out_x < out_width; ++out_x) {
      const double count = double(std::min(block, width - out_x * block)) * rect.height;
      const uint64_t* block_sums = sums.data() + size_t(out_x) * bands;
      for (int c = 0; c < bands; ++c) {
        const bool colour_of_alpha = alpha && c < bands - 1;
        out[size_t(out_x) * bands + c] =
            float(double(block_sums[c]) / (colour_of_alpha ? count * 255.0 : count));
      }
    }
  }
  ImageHandle small(vips_image_new_from_memory_copy(
      means.data(), means.size() * sizeof(float), out_width, out_height, bands, VIPS_FORMAT_FLOAT));
  if (!small) {
    failure = library_error();
    return nullptr;
  }
  const VipsInterpretation space = image->Type;
  return run_step(small, [space](VipsImage* in, VipsImage** out) {
    return vips_copy(in, out, "interpretation", space, nullptr);
  });
}

// `image` (8-bit, streaming from its file) at `width` x `height`: block means down to about
// twice that size, then the library's lanczos3 reduce for the rest, as its thumbnail does.
ImageHandle box_thumbnail(ImageHandle image, int width, int height, std::string& failure) {
  const int block = block_side(image.get(), width, height);
  const bool alpha = vips_image_hasalpha(image.get());
  ImageHandle small = block_means(image.get(), block, failure);
  image.reset();
  if (!small) return nullptr;
  const double hscale = double(width) / small->Xsize, vscale = double(height) / small->Ysize;
  ImageHandle resized = run_step(small, [hscale, vscale](VipsImage* in, VipsImage** out) {
    return vips_resize(in, out, hscale, "vscale", vscale, nullptr);
  });
  if (resized && alpha)
    resized = run_step(resized, [](VipsImage* in, VipsImage** out) {
      return vips_unpremultiply(in, out, nullptr);
    });
  // Rounded, not cut: a flat colour comes back as itself.
  if (resized)
    resized = run_step(resized, [](VipsImage* in, VipsImage** out) {
      return vips_round(in, out, VIPS_OPERATION_ROUND_RINT, nullptr);
    });
  if (resized)
    resized = run_step(resized, [](VipsImage* in, VipsImage** out) {
      return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
    });
  if (!resized) failure = library_error();
  return resized;
}

// Images other than 8-bit PNG designs may take their whole decoded size while they load (a
// WebP frame is decoded at once, a progressive JPEG keeps every coefficient): two at a time keep
// the program's peak near 200 MB, however many the caller makes at once.
class WholeDecodeSlot {
 public:
  WholeDecodeSlot() { slots().acquire(); }
  ~WholeDecodeSlot() { slots().release(); }
  WholeDecodeSlot(const WholeDecodeSlot&) = delete;
  WholeDecodeSlot& operator=(const WholeDecodeSlot&) = delete;

 private:
  static std::counting_semaphore<2>& slots() {
    static std::counting_semaphore<2> slots(2);
    return slots;
  }
};

// The JPEG decoder can scale by 1/2, 1/4 or 1/8 while it decodes; at least a factor of two is
// left for the block means, so the result keeps their quality.
int jpeg_shrink_for(double shrink) {
  if (shrink >= 16) return 8;
  if (shrink >= 8) return 4;
  if (shrink >= 4) return 2;
  return 1;
}

// The JPEG read from `fd` again, scaled down by `factor` while it decodes, with the same checks
// as the first opening.
ImageHandle open_jpeg_shrunk(int fd, int factor, std::string& failure) {
  if (!rewound(fd)) {
    failure = "cannot read the file from its start";
    return nullptr;
  }
  SourceHandle source(vips_source_new_from_descriptor(fd));
  VipsImage* raw = nullptr;
  if (!source || vips_jpegload_source(source.get(), &raw, "access", VIPS_ACCESS_SEQUENTIAL,
                                      "fail_on", VIPS_FAIL_ON_TRUNCATED, "shrink", factor,
                                      "autorotate", FALSE, nullptr) != 0) {
    failure = library_error();
    return nullptr;
  }
  return ImageHandle(raw);
}

// What the block sums take: 8-bit samples in at most four bands (colours, then alpha).
bool summable(const VipsImage* image) {
  return image->BandFmt == VIPS_FORMAT_UCHAR && image->Coding == VIPS_CODING_NONE &&
         image->Bands >= 1 && image->Bands <= 4;
}

// The small image turned upright as the file's orientation tag says, as a web view shows the
// file itself.
ImageHandle upright(ImageHandle small, int orientation) {
  if (!small || orientation <= 1 || orientation > 8) return small;
  vips_image_set_int(small.get(), VIPS_META_ORIENTATION, orientation);
  return run_step(small,
                  [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); });
}

// Any other image: its pixels are pulled through the colour conversion and summed into blocks
// on the calling thread, as a decode for the commands computes them, so that a part the decoder
// fails on fails the thumbnail instead of leaving black or transparent pixels in it.
ImageHandle decoded_thumbnail(int fd, ImageHandle opened, const char* loader, int width, int height,
                              std::string& failure) {
  WholeDecodeSlot slot;
  const int orientation = vips_image_get_orientation(opened.get());
  const double shrink = std::min(double(opened->Xsize) / width, double(opened->Ysize) / height);
  const int factor = std::strcmp(loader, "jpegload_source") == 0 ? jpeg_shrink_for(shrink) : 1;
  if (factor > 1) {
    opened.reset();
    opened = open_jpeg_shrunk(fd, factor, failure);
    if (!opened) return nullptr;
  }
  ImageHandle display = to_display_8bit(std::move(opened));
  if (!display) {
    failure = library_error();
    return nullptr;
  }
  if (!summable(display.get())) {
    failure = "no thumbnail is made of an image in this colour layout";
    return nullptr;
  }
  // The box is in the file's own grid of pixels, which the result is turned from.
  return upright(box_thumbnail(std::move(display), width, height, failure), orientation);
}

int thumbnail_png(int fd, uint32_t min_side, const KestruneDecodeLimits* limits,
                  unsigned char** png, size_t* length, uint32_t* width, uint32_t* height,
                  char** error) {
  std::string failure;
  if (!library_started(failure)) return failed(failure, error);
  if (min_side == 0) return failed("a thumbnail needs a size", error);
  if (!rewound(fd)) return failed("cannot read the file from its start", error);
  // The header tells the size and that one of the trusted loaders owns the content, and the
  // file's structure is walked: a file cut short makes no thumbnail.
  const char* loader = nullptr;
  ImageHandle opened = open_image(fd, *limits, failure, &loader);
  if (!opened) return failed(failure, error);
  *width = static_cast<uint32_t>(opened->Xsize);
  *height = static_cast<uint32_t>(opened->Ysize);
  const uint32_t shorter = std::min(*width, *height);
  if (shorter <= min_side) return 1;
  const double scale = double(min_side) / shorter;
  const int box_width = std::max(1, int(std::lround(*width * scale)));
  const int box_height = std::max(1, int(std::lround(*height * scale)));
  ImageHandle made;
  if (streams_through_box_sums(opened.get(), loader, box_width, box_height)) {
    made = box_thumbnail(std::move(opened), box_width, box_height, failure);
  } else {
    made = decoded_thumbnail(fd, std::move(opened), loader, box_width, box_height, failure);
  }
  if (!made) return failed(failure, error);
  ImageHandle image = to_display_8bit(std::move(made));
  if (!image) return failed(library_error(), error);
  void* buffer = nullptr;
  if (vips_pngsave_buffer(image.get(), &buffer, length, "compression", 4, "strip", TRUE, nullptr) !=
      0)
    return failed(library_error(), error);
  *png = static_cast<unsigned char*>(buffer);
  return 0;
}

}  // namespace
}  // namespace kestrune::image_library

extern "C" __attribute__((visibility("default"))) const KestruneImageLibrary*
kestrune_image_library() {
  namespace library = kestrune::image_library;
  static const KestruneImageLibrary table{library::decode, library::encode_png,
                                          library::free_buffer, library::thumbnail_png};
  return &table;
}
