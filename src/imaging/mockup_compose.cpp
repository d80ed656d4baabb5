#include "imaging/mockup_compose.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "imaging/resampler.hpp"
#include "imaging/worker_threads.hpp"

namespace kestrune::imaging::mockup {
namespace {

using image_core::Pixels;
using kestrune::Error;
using kestrune::Result;
using kestrune::Status;
using models::CropList;

// The editor shows every template this many pixels wide; boxes are given in its pixels.
constexpr double editor_width = 600.0;
// Rows handed to a thread at a time when pasting or rotating.
constexpr uint32_t rows_per_task = 16;

// Cuts toward zero into a pixel count: negative (and NaN) gives 0, too large the largest count.
uint32_t truncate_to_count(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

// Where and how large the design goes before any rotation: it takes the box's full width when
// wider than tall, otherwise the box's full height, and is centred along the other axis.
struct Target {
  bool box_has_area = false;
  uint32_t width = 0;
  uint32_t height = 0;
  double x = 0.0;
  double y = 0.0;
};

Target fit_by_orientation(uint32_t canvas_width, const Pixels& design, const CropList& box) {
  const double scale = canvas_width / editor_width;
  const uint32_t box_width = truncate_to_count(scale * double(box.width));
  const uint32_t box_height = truncate_to_count(scale * double(box.height));
  const float dw = float(design.width), dh = float(design.height);
  Target target;
  target.box_has_area = box_width > 0 && box_height > 0;
  if (design.width > design.height) {
    target.width = box_width;
    target.height = truncate_to_count(double(dh / dw * float(box_width)));
    target.x = scale * double(box.x);
    target.y = scale * double(box.y) + box_height / 2.0 - target.height / 2.0;
  } else {
    target.height = box_height;
    target.width = truncate_to_count(double(dw / dh * float(box_height)));
    target.x = scale * double(box.x) + box_width / 2.0 - target.width / 2.0;
    target.y = scale * double(box.y);
  }
  return target;
}

Status check_pixel_limit(uint64_t width, uint64_t height) {
  if (width * height <= image_core::max_pixels) return {};
  return Error{"the mockup image would have " + std::to_string(width) + "x" +
               std::to_string(height) + " pixels, more than the limit of " +
               std::to_string(image_core::max_pixels)};
}

// The design shrunk or enlarged by one factor so that it fits `target` (triangle filter).
Result<Pixels> resize_into(const Pixels& design, const Target& target) {
  const double factor =
      std::min(double(target.width) / design.width, double(target.height) / design.height);
  const auto side = [factor](uint32_t size) {
    return static_cast<uint32_t>(std::max(1.0, std::round(size * factor)));
  };
  return resampler::resize(design, side(design.width), side(design.height),
                           resampler::Kernel::triangle);
}

// One pixel as straight (not premultiplied) colour and alpha, each in [0, 1].
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// Reads and writes pixels of any of the decoded layouts: grey or RGB (decoding has brought
// other colour spaces such as CMYK to RGB), with or without alpha, 8 or 16 bits.
class Samples {
 public:
  explicit Samples(const Pixels& p)
      : bytes_(p.data.get()),
        bands_(p.bands),
        sixteen_bit_(p.sixteen_bit),
        has_alpha_(p.has_alpha),
        grey_(p.bands - (p.has_alpha ? 1 : 0) < 3),
        max_(p.sixteen_bit ? 65535.0f : 255.0f) {}

  Rgba read(size_t pixel) const {
    const size_t at = pixel * bands_;
    Rgba c;
    c.r = get(at) / max_;
    c.g = grey_ ? c.r : get(at + 1) / max_;
    c.b = grey_ ? c.r : get(at + 2) / max_;
    c.a = has_alpha_ ? get(at + bands_ - 1) / max_ : 1.0f;
    return c;
  }

  void write(size_t pixel, const Rgba& c) const {
    const size_t at = pixel * bands_;
    if (grey_) {
      put(at, 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b);
    } else {
      put(at, c.r);
      put(at + 1, c.g);
      put(at + 2, c.b);
    }
    if (has_alpha_) put(at + bands_ - 1, c.a);
  }

 private:
  float get(size_t i) const {
    return sixteen_bit_ ? float(reinterpret_cast<const uint16_t*>(bytes_)[i]) : float(bytes_[i]);
  }
  void put(size_t i, float unit) const {
    const float v = std::clamp(unit, 0.0f, 1.0f) * max_ + 0.5f;
    if (sixteen_bit_)
      reinterpret_cast<uint16_t*>(bytes_)[i] = static_cast<uint16_t>(v);
    else
      bytes_[i] = static_cast<unsigned char>(v);
  }

  unsigned char* bytes_;
  uint32_t bands_;
  bool sixteen_bit_;
  bool has_alpha_;
  bool grey_;
  float max_;
};

// `over` laid on `under` (source-over, straight alpha).
Rgba source_over(const Rgba& over, const Rgba& under) {
  if (over.a >= 1.0f) return over;
  const float below = under.a * (1.0f - over.a);
  const float alpha = over.a + below;
  if (alpha <= 0.0f) return Rgba{};
  return {(over.r * over.a + under.r * below) / alpha, (over.g * over.a + under.g * below) / alpha,
          (over.b * over.a + under.b * below) / alpha, alpha};
}

// Runs `row_work(first, end)` over [0, rows) in slices on all cores.
template <class RowWork>
void for_rows(uint32_t rows, RowWork row_work) {
  std::atomic<uint32_t> next{0};
  const uint32_t tasks = (rows + rows_per_task - 1) / rows_per_task;
  run_workers(tasks, [&] {
    for (uint32_t first; (first = next.fetch_add(rows_per_task)) < rows;)
      row_work(first, std::min(rows, first + rows_per_task));
  });
}

// Lays `image` over `canvas` with its top left corner at (x, y); what sticks out at the right or
// bottom is dropped.
void paste_over(Pixels& canvas, const Pixels& image, uint32_t x, uint32_t y) {
  if (x >= canvas.width || y >= canvas.height) return;
  const uint32_t columns = std::min(image.width, canvas.width - x);
  const uint32_t rows = std::min(image.height, canvas.height - y);
  const Samples from(image), to(canvas);
  for_rows(rows, [&](uint32_t first, uint32_t end) {
    for (uint32_t row = first; row < end; ++row) {
      const size_t source = size_t{row} * image.width;
      const size_t target = size_t{y + row} * canvas.width + x;
      for (uint32_t column = 0; column < columns; ++column) {
        const Rgba over = from.read(source + column);
        if (over.a <= 0.0f) continue;
        to.write(target + column, source_over(over, to.read(target + column)));
      }
    }
  });
}

Result<Pixels> transparent_rgba8(uint32_t width, uint32_t height) {
  Pixels like;
  like.bands = 4;
  like.has_alpha = true;
  like.interpretation = VIPS_INTERPRETATION_sRGB;
  auto pixels = image_core::allocate_like(like, width, height);
  if (!pixels) return pixels;
  // Cleared on all cores: a turned design's square is several times the design's size.
  unsigned char* bytes = pixels->data.get();
  const size_t row_bytes = size_t{width} * 4;
  for_rows(height, [&](uint32_t first, uint32_t end) {
    std::memset(bytes + first * row_bytes, 0, (end - first) * row_bytes);
  });
  return pixels;
}

// The resized design as 8-bit RGBA in the middle of a transparent square of `side` pixels,
// centred by the target size rather than its own (which can be a pixel smaller).
Result<Pixels> centre_on_square(const Pixels& resized, uint32_t side, const Target& target) {
  auto square = transparent_rgba8(side, side);
  if (!square) return square;
  Pixels& out = *square;
  const uint32_t left = (side - target.width) / 2, top = (side - target.height) / 2;
  const uint32_t columns = std::min(resized.width, side - left);
  const uint32_t rows = std::min(resized.height, side - top);
  const Samples from(resized), to(out);
  for_rows(rows, [&](uint32_t first, uint32_t end) {
    for (uint32_t row = first; row < end; ++row)
      for (uint32_t column = 0; column < columns; ++column)
        to.write(size_t{top + row} * side + left + column,
                 from.read(size_t{row} * resized.width + column));
  });
  return square;
}

// `square` turned clockwise on screen by `degrees` about the point (side/2, side/2), each pixel
// being the point at its integer coordinates. Each output pixel interpolates the four source
// pixels around where it came from (bilinear, colour weighted by alpha); sources beyond the
// edge count as fully transparent.
Result<Pixels> rotate_clockwise(const Pixels& square, int64_t degrees) {
  const uint32_t side = square.width;
  auto turned = transparent_rgba8(side, side);
  if (!turned) return turned;
  const auto radians = static_cast<float>(double(degrees) * 0.017453292519943295);
  const float cosine = std::cos(radians), sine = std::sin(radians);
  const float centre = float(side) * 0.5f;
  const unsigned char* in = square.data.get();
  unsigned char* out = turned->data.get();
  const auto at = [&](int64_t x, int64_t y) -> const unsigned char* {
    if (x < 0 || y < 0 || x >= side || y >= side) return nullptr;
    return in + (size_t(y) * side + size_t(x)) * 4;
  };
  for_rows(side, [&](uint32_t first, uint32_t end) {
    for (uint32_t y = first; y < end; ++y) {
      const float dy = float(y) - centre;
      for (uint32_t x = 0; x < side; ++x) {
        const float dx = float(x) - centre;
        const float sx = cosine * dx + sine * dy + centre;
        const float sy = -sine * dx + cosine * dy + centre;
        if (!(sx > -1.0f && sy > -1.0f && sx < float(side) && sy < float(side))) continue;
        const float left = std::floor(sx), top = std::floor(sy);
        const float fx = sx - left, fy = sy - top;
        const auto ix = int64_t(left), iy = int64_t(top);
        const unsigned char* corners[4] = {at(ix, iy), at(ix + 1, iy), at(ix, iy + 1),
                                           at(ix + 1, iy + 1)};
        const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        float sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          if (!corners[k]) continue;
          const float w = weights[k] * corners[k][3];
          for (int c = 0; c < 3; ++c) sum[c] += w * corners[k][c];
          sum[3] += w;
        }
        if (sum[3] <= 0.0f) continue;
        unsigned char* pixel = out + (size_t{y} * side + x) * 4;
        for (int c = 0; c < 3; ++c)
          pixel[c] = static_cast<unsigned char>(std::min(255.0f, sum[c] / sum[3] + 0.5f));
        pixel[3] = static_cast<unsigned char>(std::min(255.0f, sum[3] + 0.5f));
      }
    }
  });
  return turned;
}

// The side of the square a turned design is drawn on: room for any angle.
uint32_t turning_side(const Target& target) {
  const uint32_t longer = std::max(target.width, target.height);
  return std::max(longer, truncate_to_count(1.5 * double(longer)));
}

// The resized design turned by the box's angle on a square of `side` pixels; the target's
// position moves back by the square's margin so the design's centre stays put.
Result<Pixels> turn(const Pixels& resized, Target& target, uint32_t side, int64_t degrees) {
  auto square = centre_on_square(resized, side, target);
  if (!square) return square;
  target.x -= (side - target.width) * 0.5;
  target.y -= (side - target.height) * 0.5;
  return rotate_clockwise(*square, degrees);
}

}  // namespace

Status compose_box(Pixels& canvas, const Pixels& design, const CropList& box) {
  if (design.width == 0 || design.height == 0) return Error{"the design has no pixels"};
  Target target = fit_by_orientation(canvas.width, design, box);
  // A box of no area has nowhere to put the design, even where the design's orientation would
  // size it by the box's other side alone.
  if (!target.box_has_area || target.width == 0 || target.height == 0) return {};
  if (auto fits = check_pixel_limit(target.width, target.height); !fits) return fits;
  const uint32_t side = box.angle != 0 ? turning_side(target) : 0;
  if (auto fits = check_pixel_limit(side, side); !fits) return fits;
  auto image = resize_into(design, target);
  if (image && box.angle != 0) image = turn(*image, target, side, box.angle);
  if (!image) return std::move(image).take_error();
  paste_over(canvas, *image, truncate_to_count(target.x), truncate_to_count(target.y));
  return {};
}

Result<Pixels> in_colour(Pixels photo) {
  if (photo.bands - (photo.has_alpha ? 1 : 0) >= 3) return photo;
  Pixels like;
  like.bands = photo.has_alpha ? 4 : 3;
  like.has_alpha = photo.has_alpha;
  like.interpretation = VIPS_INTERPRETATION_sRGB;
  auto coloured = image_core::allocate_like(like, photo.width, photo.height);
  if (!coloured) return coloured;
  const uint32_t in_bands = photo.bands, out_bands = like.bands;
  const auto eight_bit = [&photo](size_t i) -> unsigned char {
    if (!photo.sixteen_bit) return photo.data.get()[i];
    const uint32_t v = reinterpret_cast<const uint16_t*>(photo.data.get())[i];
    return static_cast<unsigned char>((v * 255 + 32767) / 65535);
  };
  unsigned char* out = coloured->data.get();
  for_rows(photo.height, [&](uint32_t first, uint32_t end) {
    for (size_t pixel = size_t{first} * photo.width; pixel < size_t{end} * photo.width; ++pixel) {
      unsigned char* to = out + pixel * out_bands;
      to[0] = to[1] = to[2] = eight_bit(pixel * in_bands);
      if (photo.has_alpha) to[3] = eight_bit(pixel * in_bands + in_bands - 1);
    }
  });
  return coloured;
}

}  // namespace kestrune::imaging::mockup
