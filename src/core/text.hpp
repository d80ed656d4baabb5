#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

bool is_valid_utf8(std::string_view text);

// `text` between double quotes, with `"` and `\` escaped by a backslash and control
// characters written as escapes (\n, \r, \t, or \u{1b} for the others), for printing paths
// unambiguously on one line.
std::string quoted(std::string_view text);

}  // namespace kestrune
