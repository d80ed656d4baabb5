#include "imaging/dominant_color.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <limits>
#include <vector>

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
//
// The histogram holds only the cells that have pixels, and each box owns a stretch of that list
// (a cut reorders its stretch into the two halves), so the work of the cuts follows the number
// of colours in the image, not the size of the grid.

namespace kestrune::imaging::dominant_color {
namespace {

constexpr int levels = 32;  // 5 bits per channel
constexpr size_t grid = levels * levels * levels;
constexpr size_t max_swatches = 16;
constexpr size_t printed_swatches = 5;

struct Cell {
  std::array<uint8_t, 3> at{};  // the cell's level per channel
  uint64_t count = 0;
  uint64_t sum[3] = {};
  uint64_t first = 0;  // pixel index in reading order
};

// The cells that have pixels, in the order their first pixels come.
std::vector<Cell> count_pixels(const image_core::Pixels& rgba) {
  std::vector<Cell> cells;
  // Where each grid cell's entry is in `cells`, plus one; 0 for a cell not met yet.
  std::vector<uint16_t> entry(grid, 0);
  const unsigned char* p = rgba.data.get();
  const uint64_t total = uint64_t{rgba.width} * rgba.height;
  for (uint64_t i = 0; i < total; ++i, p += 4) {
    if (p[3] == 0) continue;
    const size_t key = size_t(p[0] >> 3) << 10 | size_t(p[1] >> 3) << 5 | size_t(p[2] >> 3);
    if (entry[key] == 0) {
      cells.push_back(Cell{{uint8_t(p[0] >> 3), uint8_t(p[1] >> 3), uint8_t(p[2] >> 3)}, 0, {}, i});
      entry[key] = uint16_t(cells.size());
    }
    Cell& cell = cells[entry[key] - 1];
    ++cell.count;
    for (int c = 0; c < 3; ++c) cell.sum[c] += p[c];
  }
  return cells;
}

// A box of the colour grid and the stretch of cells in it, [begin, end).
struct Box {
  std::array<int, 3> lo{}, hi{};  // inclusive cell ranges per channel
  uint64_t population = 0;
  size_t begin = 0, end = 0;

  bool splittable() const { return lo != hi; }
};

// The box around the cells of the stretch, with their population.
Box fitted(const std::vector<Cell>& cells, size_t begin, size_t end) {
  Box out{{levels, levels, levels}, {-1, -1, -1}, 0, begin, end};
  for (size_t k = begin; k < end; ++k) {
    const Cell& cell = cells[k];
    out.population += cell.count;
    for (int c = 0; c < 3; ++c) {
      out.lo[c] = std::min(out.lo[c], int{cell.at[c]});
      out.hi[c] = std::max(out.hi[c], int{cell.at[c]});
    }
  }
  return out;
}

// Cuts across the longest side at the median; both halves keep at least one cell because a
// fitted box has cells on its first and last slice.
std::pair<Box, Box> split(std::vector<Cell>& cells, const Box& box) {
  int axis = 0;
  for (int c = 1; c < 3; ++c)
    if (box.hi[c] - box.lo[c] > box.hi[axis] - box.lo[axis]) axis = c;
  std::array<uint64_t, levels> slices{};
  for (size_t k = box.begin; k < box.end; ++k) slices[cells[k].at[axis]] += cells[k].count;
  int cut = box.lo[axis];
  for (uint64_t below = slices[cut]; cut + 1 < box.hi[axis] && below * 2 < box.population;)
    below += slices[++cut];
  const auto middle =
      std::partition(cells.begin() + ptrdiff_t(box.begin), cells.begin() + ptrdiff_t(box.end),
                     [&](const Cell& cell) { return cell.at[axis] <= cut; });
  const auto at = size_t(middle - cells.begin());
  return {fitted(cells, box.begin, at), fitted(cells, at, box.end)};
}

std::vector<Box> median_cut(std::vector<Cell>& cells) {
  if (cells.empty()) return {};
  std::vector<Box> boxes{fitted(cells, 0, cells.size())};
  while (boxes.size() < max_swatches) {
    auto target = boxes.end();
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
      if (it->splittable() && (target == boxes.end() || it->population > target->population))
        target = it;
    if (target == boxes.end()) break;
    auto [lower, upper] = split(cells, *target);
    *target = lower;
    boxes.push_back(upper);
  }
  return boxes;
}

Swatch swatch_of(const std::vector<Cell>& cells, const Box& box, uint32_t width) {
  uint64_t sum[3] = {}, first = std::numeric_limits<uint64_t>::max();
  for (size_t k = box.begin; k < box.end; ++k) {
    for (int c = 0; c < 3; ++c) sum[c] += cells[k].sum[c];
    first = std::min(first, cells[k].first);
  }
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
  std::vector<Cell> cells = count_pixels(*rgba);
  std::vector<Swatch> swatches;
  for (const Box& box : median_cut(cells)) swatches.push_back(swatch_of(cells, box, rgba->width));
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
