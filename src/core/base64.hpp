#pragma once
// Standard Base64 (RFC 4648 alphabet, no line breaks).

#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// Always padded to a multiple of four characters.
std::string base64_encode(std::string_view bytes);

// Padding is optional (text cut after its last data character still decodes); anything outside
// the alphabet, including blanks and the URL-safe "-" and "_", answers nothing.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace kestrune
