#pragma once
// Console lines written whole: commands run on several workers at once, and a line built with
// several writes could be cut into by another worker's line.

#include <string_view>

namespace kestrune {

// Writes `line` and a newline to standard output in one write, then flushes.
void print_line(std::string_view line);
// The same on standard error.
void print_error_line(std::string_view line);

}  // namespace kestrune
