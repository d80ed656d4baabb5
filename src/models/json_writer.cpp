#include "models/json_writer.hpp"

#include "core/huge_pages.hpp"

namespace models {
namespace {

// Plain ASCII without quotes, backslashes or control characters is written as it is; anything
// else goes through the JSON library's own escaping, so escapes and replaced bytes match it.
bool needs_escaping(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return true;
  }
  return false;
}

}  // namespace

void JsonWriter::reserve(size_t bytes) {
  out_.reserve(bytes);
  kestrune::advise_huge_pages(out_.data(), out_.capacity());
}

void JsonWriter::make_room(size_t bytes) {
  constexpr size_t kBlock = size_t{64} << 10;
  size_t needed = used_ + bytes;
  if (needed > out_.capacity()) {
    out_.reserve(std::max(2 * out_.capacity(), needed));
    kestrune::advise_huge_pages(out_.data(), out_.capacity());
  }
  out_.resize(std::min(out_.capacity(), used_ + std::max(bytes, kBlock)));
}

void JsonWriter::string(std::string_view text) {
  if (needs_escaping(text)) {
    raw(json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace));
    return;
  }
  raw('"');
  raw(text);
  raw('"');
}

}  // namespace models
