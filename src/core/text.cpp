/*
 * Byte-level text helpers that do not depend on the locale: trimming, UTF-8 checking, hexadecimal
 * and quoted output, and removal of a substring. They share no state and can be called in any
 * order. Trimming compares encoded byte sequences and quoting goes byte by byte, so both accept
 * malformed UTF-8; only is_valid_utf8 judges it.
 */
#include "core/text.hpp"

#include <string>

namespace kestrune {
namespace {

// Length in bytes of the Unicode white space character starting at `at`, or 0.
size_t white_space_at(std::string_view s, size_t at) {
  auto c = static_cast<unsigned char>(s[at]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  // substr stops at the end of the text, so a sequence cut short there compares unequal instead of
  // being read past the end.
  auto starts = [&](std::string_view seq) { return s.substr(at, seq.size()) == seq; };
  if (starts("\xC2\x85") || starts("\xC2\xA0")) return 2;
  if (starts("\xE1\x9A\x80") || starts("\xE2\x80\xA8") || starts("\xE2\x80\xA9") ||
      starts("\xE2\x80\xAF") || starts("\xE2\x81\x9F") || starts("\xE3\x80\x80")) {
    return 3;
  }
  if (s.substr(at, 2) == "\xE2\x80" && at + 2 < s.size()) {
    auto last = static_cast<unsigned char>(s[at + 2]);
    if (last >= 0x80 && last <= 0x8A) return 3;  // U+2000 to U+200A
  }
  return 0;
}

}  // namespace

std::string trim_white_space(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t n = white_space_at(s, begin);
    if (n == 0) break;
    begin += n;
  }
  size_t end = s.size();
  // Trailing white space: step back over whole characters.
  for (bool trimmed = true; trimmed && end > begin;) {
    trimmed = false;
    // Tries the last one, two and three bytes, and accepts a length only if the character found
    // fills it exactly. For "a\xC2\xA0", length 1 sees a lone 0xA0 and finds nothing; length 2
    // matches and both bytes go.
    for (size_t len = 1; len <= 3 && len <= end - begin; ++len) {
      if (white_space_at(s, end - len) == len) {
        end -= len;
        trimmed = true;
        break;
      }
    }
  }
  return std::string(s.substr(begin, end - begin));
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
    // continuation byte such as 0x80 fits no pattern and gives 0.
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
    if (len == 0 || i + len > s.size()) return false;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: 0xE2 0x82 0xAC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

std::string hex_text(const unsigned char* bytes, size_t length) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xf];
  }
  return out;
}

std::string quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Bytes from 0x80 up are copied as they are, which keeps UTF-8 text readable.
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u{";
          if (byte >= 0x10) out += hex[byte >> 4];
          out += hex[byte & 0xf];
          out += '}';
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string erase_all(std::string text, std::string_view needle, Rejoined rejoined) {
  // An empty needle is found at every position and erases nothing, so the loop would never end.
  if (needle.empty()) return text;
  // After an erase the search resumes at the join, or up to needle.size() - 1 bytes earlier for
  // Rejoined::erased. With "shirt" in "shshirtirt" the hit is at 2; stepping back 4 is clamped to
  // 0, where the newly formed "shirt" is found and erased too.
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) {
    text.erase(at, needle.size());
    // No occurrence starts before `at` in what was there, so a new one can only span the join.
    if (rejoined == Rejoined::erased) at = at >= needle.size() - 1 ? at - (needle.size() - 1) : 0;
  }
  return text;
}

}  // namespace kestrune
