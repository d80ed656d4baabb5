#pragma once
// What the image-library module exports. The module holds everything that calls the image
// library, so that programs doing catalogue work never load the library and its many
// dependencies: imaging::image_core opens the module on the first image. Plain C types only,
// since the two sides are built and loaded apart.

#include <cstddef>
#include <cstdint>

extern "C" {

// Decoded pixels, interleaved, rows top to bottom; `data` comes from the library's allocator
// (g_malloc), so whoever takes it frees it with g_free.
struct KestruneRawPixels {
  uint32_t width;
  uint32_t height;
  uint32_t bands;
  int sixteen_bit;
  int has_alpha;
  int interpretation;  // the library's colour space of the samples
  unsigned char* data;
  size_t size;
};

enum KestruneDecodeLayout {
  kestrune_keep_layout = 0,  // RGB and grey kept; other colour spaces made RGB of the same depth
  kestrune_rgba8 = 1,        // 8-bit RGBA, opaque where the file has no alpha
};

// The largest image a decode takes: its pixel count, its bands (channels, alpha included), and
// the bytes of its samples as the file holds them (pixels x bands x bytes per sample).
struct KestruneDecodeLimits {
  uint64_t pixels;
  uint32_t bands;
  uint64_t sample_bytes;
};

struct KestruneImageLibrary {
  // Decodes the image read from `fd` (an open regular file, left open). Answers 0 and fills
  // `out`, or -1 and sets `*error` (free with `free_buffer`). Images beyond `limits` are refused
  // before their pixels are read; a file cut short or otherwise damaged is always an error,
  // never an image with rows missing.
  int (*decode)(int fd, int layout, const KestruneDecodeLimits* limits, KestruneRawPixels* out,
                char** error);
  // PNG-encodes `pixels` of any layout the library can write, converting it where PNG cannot
  // hold it. Answers 0 and the file in `*png` (from the same allocator as decoded pixels), or
  // -1 and `*error`.
  int (*encode_png)(const KestruneRawPixels* pixels, unsigned char** png, size_t* length,
                    char** error);
  void (*free_buffer)(void* buffer);
  // Makes a PNG copy of the image read from `fd` (an open regular file, left open; read from
  // its start) scaled down so that its shorter side is `min_side` pixels, shrinking while it
  // loads where the format allows. 8-bit sRGB or grey, alpha kept. `*width` and `*height` get
  // the image's own size. Answers 0 and the PNG in `*png` (free with `free_buffer`); 1 when the
  // shorter side is already at most `min_side`, with nothing made; -1 and `*error` on failure.
  // Images beyond `limits`, and files whose structure is damaged, are refused before their
  // pixels are read.
  int (*thumbnail_png)(int fd, uint32_t min_side, const KestruneDecodeLimits* limits,
                       unsigned char** png, size_t* length, uint32_t* width, uint32_t* height,
                       char** error);
};

// The module's one entry point.
const KestruneImageLibrary* kestrune_image_library();
}
