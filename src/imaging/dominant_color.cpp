#include "imaging/dominant_color.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <limits>

#include "core/console.hpp"
#include "imaging/image_core.hpp"
#include "models/args/images.hpp"

// The palette comes from median cut. Every visible pixel (fully transparent ones are skipped)
// is counted in a histogram of 32 levels per channel. Starting from one box around all
// non-empty cells, the most populous box that spans more than one cell is cut across its
// longest side where half its pixels lie on either side, and both halves are shrunk to their
// non-empty cells, until there are 16 boxes or none can be cut. A swatch's colour is the mean of
// the 8-bit pixels in its box (so a flat colour comes out exactly), its position the first of
// those pixels in reading order, and its population their number.

namespace kestrune::imaging::dominant_color {
namespace {

constexpr int levels = 32;  // 5 bits per channel
constexpr size_t max_swatches = 16;
constexpr size_t printed_swatches = 5;

struct Cell {
  uint64_t count = 0;
  uint64_t sum[3] = {};
  uint64_t first = std::numeric_limits<uint64_t>::max();  // pixel index in reading order
};

struct Histogram {
  std::vector<Cell> cells = std::vector<Cell>(levels * levels * levels);
  Cell& at(int r, int g, int b) { return cells[(r * levels + g) * levels + b]; }
  const Cell& at(int r, int g, int b) const { return cells[(r * levels + g) * levels + b]; }
};

struct Box {
  std::array<int, 3> lo{}, hi{};  // inclusive cell ranges per channel
  uint64_t population = 0;

  bool splittable() const { return lo != hi; }
};

Histogram count_pixels(const image_core::Pixels& rgba) {
  Histogram histogram;
  const unsigned char* p = rgba.data.get();
  const uint64_t total = uint64_t{rgba.width} * rgba.height;
  for (uint64_t i = 0; i < total; ++i, p += 4) {
    if (p[3] == 0) continue;
    Cell& cell = histogram.at(p[0] >> 3, p[1] >> 3, p[2] >> 3);
    if (cell.count == 0) cell.first = i;
    ++cell.count;
    for (int c = 0; c < 3; ++c) cell.sum[c] += p[c];
  }
  return histogram;
}

template <class Visit>
void for_each_cell(const Box& box, Visit visit) {
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) visit(std::array<int, 3>{r, g, b});
}

// The box shrunk to its non-empty cells, with its population; empty when it holds no pixel.
Box fitted(const Histogram& histogram, const Box& box) {
  Box out{{levels, levels, levels}, {-1, -1, -1}, 0};
  for_each_cell(box, [&](std::array<int, 3> at) {
    const Cell& cell = histogram.at(at[0], at[1], at[2]);
    if (cell.count == 0) return;
    out.population += cell.count;
    for (int c = 0; c < 3; ++c) {
      out.lo[c] = std::min(out.lo[c], at[c]);
      out.hi[c] = std::max(out.hi[c], at[c]);
    }
  });
  return out;
}

// Cuts across the longest side at the median; both halves keep at least one non-empty cell
// because a fitted box has pixels on its first and last slice.
std::pair<Box, Box> split(const Histogram& histogram, const Box& box) {
  int axis = 0;
  for (int c = 1; c < 3; ++c)
    if (box.hi[c] - box.lo[c] > box.hi[axis] - box.lo[axis]) axis = c;
  std::vector<uint64_t> slices(levels, 0);
  for_each_cell(box, [&](std::array<int, 3> at) {
    slices[at[axis]] += histogram.at(at[0], at[1], at[2]).count;
  });
  int cut = box.lo[axis];
  for (uint64_t below = slices[cut]; cut + 1 < box.hi[axis] && below * 2 < box.population;)
    below += slices[++cut];
  Box lower = box, upper = box;
  lower.hi[axis] = cut;
  upper.lo[axis] = cut + 1;
  return {fitted(histogram, lower), fitted(histogram, upper)};
}

std::vector<Box> median_cut(const Histogram& histogram) {
  Box all = fitted(histogram, Box{{0, 0, 0}, {levels - 1, levels - 1, levels - 1}, 0});
  if (all.population == 0) return {};
  std::vector<Box> boxes{all};
  while (boxes.size() < max_swatches) {
    auto target = boxes.end();
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
      if (it->splittable() && (target == boxes.end() || it->population > target->population))
        target = it;
    if (target == boxes.end()) break;
    auto [lower, upper] = split(histogram, *target);
    *target = lower;
    boxes.push_back(upper);
  }
  return boxes;
}

Swatch swatch_of(const Histogram& histogram, const Box& box, uint32_t width) {
  uint64_t sum[3] = {}, first = std::numeric_limits<uint64_t>::max();
  for_each_cell(box, [&](std::array<int, 3> at) {
    const Cell& cell = histogram.at(at[0], at[1], at[2]);
    for (int c = 0; c < 3; ++c) sum[c] += cell.sum[c];
    first = std::min(first, cell.first);
  });
  auto mean = [&](int c) {
    return static_cast<uint8_t>((sum[c] + box.population / 2) / box.population);
  };
  return Swatch{mean(0),
                mean(1),
                mean(2),
                static_cast<uint32_t>(first % width),
                static_cast<uint32_t>(first / width),
                box.population};
}

std::string hex_colour(const Swatch& s) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", s.red, s.green, s.blue);
  return text;
}

}  // namespace

kestrune::Result<std::vector<Swatch>> extract_palette(const std::filesystem::path& path) {
  auto rgba = image_core::decode_rgba8(path);
  if (!rgba) return kestrune::Error{"cannot load image " + path.string() + ": " + rgba.error()};
  Histogram histogram = count_pixels(*rgba);
  std::vector<Swatch> swatches;
  for (const Box& box : median_cut(histogram))
    swatches.push_back(swatch_of(histogram, box, rgba->width));
  std::stable_sort(swatches.begin(), swatches.end(), [](const Swatch& a, const Swatch& b) {
    if (a.population != b.population) return a.population > b.population;
    return std::pair(a.y, a.x) < std::pair(b.y, b.x);
  });
  return swatches;
}

kestrune::Status print_dominant_colors(const models::ImagePathArgs& args) {
  auto palette = extract_palette(args.image_path);
  if (!palette) return std::move(palette).take_error();
  // The report goes out in one piece.
  std::string report = "Extracted " + std::to_string(palette->size()) + " swatches";
  size_t shown = std::min(palette->size(), printed_swatches);
  for (size_t i = 0; i < shown; ++i) {
    const Swatch& s = (*palette)[i];
    report += "\nColor: " + hex_colour(s) + "\nPosition: (" + std::to_string(s.x) + ", " +
              std::to_string(s.y) + ")\nPopulation: " + std::to_string(s.population);
  }
  kestrune::print_line(report);
  return {};
}

}  // namespace kestrune::imaging::dominant_color
