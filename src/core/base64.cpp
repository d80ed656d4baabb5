/*
 * Packs three bytes, or four characters, into one 24-bit group and shifts the pieces back out.
 * Encoding indexes the alphabet directly, while decoding uses the reverse table twice: first to
 * check the whole text, then to fetch each character's bits. No output is built until that check
 * has passed.
 */
#include "core/base64.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrune {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits, or -1 outside the alphabet.
constexpr std::array<int8_t, 256> kValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}();

// Call only for characters already checked: the table's -1 would become 0xFFFFFFFF and swamp the
// whole group.
uint32_t value_of(char c) {
  return static_cast<uint32_t>(kValues[static_cast<unsigned char>(c)]);
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve(4 * ((bytes.size() + 2) / 3));
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 63];
  }
  if (size_t left = bytes.size() - i; left > 0) {
    // One byte left, 'M' (77), gives the six-bit values 19 and 16, so "TQ" and then two '='.
    uint32_t group = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // A single character beyond the whole groups carries six bits, too few for a byte, so no
  // encoding has that length.
  if (text.size() % 4 == 1 || !std::all_of(text.begin(), text.end(), [](char c) {
        return kValues[static_cast<unsigned char>(c)] >= 0;
      }))
    return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  // Whole groups give three bytes; a last group of two or three characters gives one or two,
  // its leftover bits dropped.
  for (size_t i = 0; i < text.size(); i += 4) {
    size_t count = std::min<size_t>(4, text.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) group = group << 6 | (k < count ? value_of(text[i + k]) : 0);
    out += static_cast<char>(group >> 16);
    if (count > 2) out += static_cast<char>((group >> 8) & 0xff);
    if (count > 3) out += static_cast<char>(group & 0xff);
  }
  return out;
}

}  // namespace kestrune
