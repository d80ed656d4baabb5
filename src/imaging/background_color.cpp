/*
 * Decides whether black or white goes behind a design colour. The text is parsed into three bytes,
 * scaled to 0..1, and then judged twice: by HSL saturation and lightness, which can settle on
 * black at once, and otherwise by contrast ratio against both candidates. Parse errors travel up
 * as results until the class lookup, which turns them into "Dark".
 */
#include "imaging/background_color.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune::imaging {
namespace {

std::optional<uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Reads `two[0]` and `two[1]` unchecked, so the caller must pass two characters; "1F" gives 1 * 16
// + 15 = 31.
std::optional<uint8_t> hex_pair(std::string_view two) {
  auto high = hex_digit(two[0]);
  auto low = hex_digit(two[1]);
  if (!high || !low) return std::nullopt;
  return static_cast<uint8_t>(*high * 16 + *low);
}

double linear(double c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b) {
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// Symmetric in its arguments; the 0.05 keeps the divisor above zero for black, so black against
// white gives 1.05 / 0.05 = 21.
double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace

kestrune::Result<Rgb> hex_to_rgb(std::string_view color) {
  if (color.size() != 7 || color[0] != '#') return kestrune::Error{"Invalid hex color format"};
  static constexpr const char* kErrors[] = {"Invalid red component", "Invalid green component",
                                            "Invalid blue component"};
  Rgb rgb{};
  for (size_t i = 0; i < 3; ++i) {
    auto value = hex_pair(color.substr(1 + 2 * i, 2));
    if (!value) return kestrune::Error{kErrors[i]};
    rgb[i] = *value;
  }
  return rgb;
}

kestrune::Result<std::string> get_background_color(std::string_view color) {
  auto rgb = hex_to_rgb(color);
  if (!rgb) return std::move(rgb).take_error();
  double r = (*rgb)[0] / 255.0;
  double g = (*rgb)[1] / 255.0;
  double b = (*rgb)[2] / 255.0;
  double design = luminance(r, g, b);

  std::vector<std::pair<std::string, double>> candidates = {
      {"#000000", contrast(design, luminance(0, 0, 0))},
      {"#FFFFFF", contrast(design, luminance(1, 1, 1))},
  };
  double max = std::max({r, g, b});
  double min = std::min({r, g, b});
  double lightness = (max + min) * 0.5;
  // Greys are taken out first because black would divide 0 by 0 here.
  double saturation = max == min        ? 0.0
                      : lightness > 0.5 ? (max - min) / (2.0 - max - min)
                                        : (max - min) / (max + min);
  bool strong = saturation > 0.8 || lightness > 0.7;
  // Overrides contrast: #800000 has saturation 1, so it gets black although white contrasts more.
  if (strong) return std::string("#000000");
  // Stable, so on a tie black, listed first, wins.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return candidates.front().first;
}

std::string background_class_or_dark(const std::optional<std::string>& design_color) {
  constexpr const char* kBlack = "#000000";
  // With no colour, black contrasts 1 with itself and 21 with white, so the answer is "Light".
  auto decision = get_background_color(design_color.value_or(kBlack));
  return decision && *decision == "#FFFFFF" ? "Light" : "Dark";
}

}  // namespace kestrune::imaging
