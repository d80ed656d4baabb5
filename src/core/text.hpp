#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

bool is_valid_utf8(std::string_view text);

// `s` without the Unicode White_Space characters at either end (ASCII blanks and controls
// 9-13, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string trim_white_space(std::string_view s);

// `text` between double quotes, with `"` and `\` escaped by a backslash and control
// characters written as escapes (\n, \r, \t, or \u{1b} for the others), for printing paths
// unambiguously on one line.
std::string quoted(std::string_view text);

// The bytes as lower-case hexadecimal digits, two a byte.
std::string hex_text(const unsigned char* bytes, size_t length);

// What `erase_all` does with an occurrence that only forms where the text closes up after an
// erase ("shshirtirt" without "shirt" leaves "shirt").
enum class Rejoined {
  kept,    // only the occurrences of the text as given go, left to right, never overlapping
  erased,  // erasing goes on until no occurrence is left, for texts that must not keep any
};

// `text` with every occurrence of `needle` taken out; an empty needle takes nothing out.
std::string erase_all(std::string text, std::string_view needle,
                      Rejoined rejoined = Rejoined::kept);

}  // namespace kestrune
