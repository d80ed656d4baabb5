// Stand-in for the box compositor until the real one is linked: the box geometry and fit with a
// nearest-neighbour resize, no rotation, alpha-over onto the canvas in its own format.
#include <algorithm>
#include <array>
#include <cmath>

#include "helpers/mockup_compose.hpp"

namespace helpers::mockup {
namespace {

using Rgba = std::array<double, 4>;  // 0..1

// Truncates towards zero: 2.9 gives 2. The negated test also sends NaN to 0, and both ends are
// clamped because casting an out-of-range double is undefined behaviour.
uint32_t to_u32(double v) {
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(v);
}

// Bands are interleaved, and the index counts samples rather than bytes, so it serves both depths.
// In a 4-band image 10 wide, x 2, y 1, band 3 is sample (10 + 2) * 4 + 3 = 51. Widening `y` first
// keeps the product out of 32 bits.
double sample(const image_core::Pixels& p, uint32_t x, uint32_t y, uint32_t band) {
  size_t i = (size_t{y} * p.width + x) * p.bands + band;
  if (p.sixteen_bit) return reinterpret_cast<const uint16_t*>(p.data.get())[i] / 65535.0;
  return p.data.get()[i] / 255.0;
}

void store(image_core::Pixels& p, uint32_t x, uint32_t y, uint32_t band, double v) {
  size_t i = (size_t{y} * p.width + x) * p.bands + band;
  v = std::clamp(v, 0.0, 1.0);
  if (p.sixteen_bit)
    reinterpret_cast<uint16_t*>(p.data.get())[i] = static_cast<uint16_t>(std::lround(v * 65535));
  else
    p.data.get()[i] = static_cast<unsigned char>(std::lround(v * 255));
}

// With fewer than three bands the first one is repeated as red, green and blue. Alpha is taken
// from the last band, or is 1 where there is none.
Rgba read_rgba(const image_core::Pixels& p, uint32_t x, uint32_t y) {
  bool colour = p.bands >= 3;
  double r = sample(p, x, y, 0);
  double g = colour ? sample(p, x, y, 1) : r;
  double b = colour ? sample(p, x, y, 2) : r;
  double a = p.has_alpha ? sample(p, x, y, p.bands - 1) : 1.0;
  return {r, g, b, a};
}

void blend(image_core::Pixels& canvas, uint32_t x, uint32_t y, const Rgba& top) {
  Rgba under = read_rgba(canvas, x, y);
  double a = top[3] + under[3] * (1 - top[3]);
  auto mix = [&](int c) {
    // Colours are weighted by alpha and divided by the combined alpha, because they are stored
    // unpremultiplied. White at alpha 0.5 over opaque black gives alpha 1 and colour 0.5. Two
    // fully transparent pixels would divide by zero, hence the test.
    return a > 0 ? (top[c] * top[3] + under[c] * under[3] * (1 - top[3])) / a : 0.0;
  };
  uint32_t colour_bands = canvas.has_alpha ? canvas.bands - 1 : canvas.bands;
  if (colour_bands >= 3) {
    for (int c = 0; c < 3; ++c) store(canvas, x, y, c, mix(c));
  } else {
    store(canvas, x, y, 0, (mix(0) + mix(1) + mix(2)) / 3);
  }
  if (canvas.has_alpha) store(canvas, x, y, canvas.bands - 1, a);
}

}  // namespace

kestrune::Result<void> compose_box(image_core::Pixels& canvas, const image_core::Pixels& design,
                                   const controllers::mockups::CropList& box) {
  if (design.width == 0 || design.height == 0) return {};
  // Box coordinates are in units of a canvas 600 wide, and this one factor serves both axes: on a
  // canvas 1200 wide, a 100x150 box covers 200x300 pixels.
  double s = canvas.width / 600.0;
  uint32_t bw = to_u32(s * static_cast<double>(box.width));
  uint32_t bh = to_u32(s * static_cast<double>(box.height));
  if (bw == 0 || bh == 0) return {};
  double dw = design.width, dh = design.height;
  uint32_t tw = 0, th = 0;
  double px = 0, py = 0;
  // A design wider than tall takes the box's width and is centred vertically; others take its
  // height and are centred horizontally. A 400x200 design in a 200x300 box becomes 200x100,
  // starting 100 pixels below the box's top.
  if (design.width > design.height) {
    tw = bw;
    th = to_u32(static_cast<float>(dh) / static_cast<float>(dw) * static_cast<float>(bw));
    px = s * static_cast<double>(box.x);
    py = s * static_cast<double>(box.y) + bh / 2.0 - th / 2.0;
  } else {
    th = bh;
    tw = to_u32(static_cast<float>(dw) / static_cast<float>(dh) * static_cast<float>(bh));
    px = s * static_cast<double>(box.x) + bw / 2.0 - tw / 2.0;
    py = s * static_cast<double>(box.y);
  }
  double f = std::min(tw / dw, th / dh);
  uint32_t nw = std::max<uint32_t>(1, to_u32(std::round(dw * f)));
  uint32_t nh = std::max<uint32_t>(1, to_u32(std::round(dh * f)));
  if (uint64_t{nw} * nh > image_core::max_pixels) {
    return kestrune::fail("the resized design would have " + std::to_string(nw) + "x" +
                          std::to_string(nh) + " pixels, more than the limit of " +
                          std::to_string(image_core::max_pixels));
  }
  uint32_t x0 = to_u32(px), y0 = to_u32(py);
  // Drawing stops at the canvas edge, which crops what extends past it; the 64-bit sum cannot wrap
  // round.
  for (uint32_t y = 0; y < nh && uint64_t{y0} + y < canvas.height; ++y) {
    // Stays below the design's height because `y` is below `nh`: row 99 of 100 reads row 198 of
    // 200.
    uint32_t sy = static_cast<uint32_t>(uint64_t{y} * design.height / nh);
    for (uint32_t x = 0; x < nw && uint64_t{x0} + x < canvas.width; ++x) {
      uint32_t sx = static_cast<uint32_t>(uint64_t{x} * design.width / nw);
      blend(canvas, x0 + x, y0 + y, read_rgba(design, sx, sy));
    }
  }
  return {};
}

}  // namespace helpers::mockup
