#include "models/json_writer.hpp"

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

void JsonWriter::grow_to(size_t bytes) {
  out_.resize(bytes);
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
