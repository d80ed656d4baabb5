/*
 * Carries finished JSON text inside a JSON value, as a binary whose subtype marks it, and splices
 * that text back in when the whole is printed. `written_json` makes such a value, `to_text` and
 * `print_text` write it out, `wrap_written` extends it in place and `as_tree` parses it back. The
 * bytes begin with `models::kWrittenHeadroom` bytes of room that are not part of the text.
 */
#include "dispatch/answer_text.hpp"

#include <cstring>

namespace kestrune::dispatch {
namespace {

// Mark our binary values apart from any other binary a value could hold.
constexpr std::uint64_t kWrittenSubtype = 0x6b;
// Differs from the written subtype so that the streamed marker, which holds no text, is never
// spliced in as if it did.
constexpr std::uint64_t kStreamedSubtype = 0x6c;

// Compact output. The `replace` handler turns invalid UTF-8 into U+FFFD, where the default handler
// would throw.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool holds_written(const json& value) {
  if (is_written_json(value)) return true;
  if (!value.is_structured()) return false;
  for (const auto& item : value) {
    if (holds_written(item)) return true;
  }
  return false;
}

void append_text(std::string& out, const json& value) {
  if (is_written_json(value)) {
    out += written_text(value);
  } else if (!holds_written(value)) {
    // A subtree without written values is dumped in one go; only the path down to a written value
    // is put together by hand. {"n":1,"rows":W}, with W standing for [1,2], gives
    // {"n":1,"rows":[1,2]}.
    out += dump(value);
  } else if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ',';
      first = false;
      // Dumped as a JSON string so that quotes and control characters in the key are escaped.
      out += dump(json(key));
      out += ':';
      append_text(out, item);
    }
    out += '}';
  } else {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ',';
      first = false;
      append_text(out, item);
    }
    out += ']';
  }
}

}  // namespace

json written_json(models::JsonWriter::Bytes bytes) {
  return json::binary(std::move(bytes), kWrittenSubtype);
}

bool is_written_json(const json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == kWrittenSubtype;
}

// The view points into the bytes of `value` and lasts no longer than they do. Bytes shorter than
// the headroom would make `substr` throw.
std::string_view written_text(const json& value) {
  if (!is_written_json(value)) return {};
  const auto& bytes = value.get_binary();
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())
      .substr(models::kWrittenHeadroom);
}

std::string_view wrap_written(json& written, std::string_view before, std::string_view after) {
  if (!is_written_json(written) || before.size() > models::kWrittenHeadroom) return {};
  auto& bytes = written.get_binary();
  // `before` is placed to end exactly where the text starts: 10 bytes of it begin 10 bytes ahead
  // of the text.
  size_t start = models::kWrittenHeadroom - before.size();
  std::memcpy(bytes.data() + start, before.data(), before.size());
  // This may move the bytes, so the view is made afterwards. It also makes `after` part of the
  // written text, so a second wrap would add to the first.
  bytes.insert(bytes.end(), after.begin(), after.end());
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).substr(start);
}

json streamed_json() {
  return json::binary({}, kStreamedSubtype);
}

bool is_streamed_json(const json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == kStreamedSubtype;
}

std::string to_text(const json& value) {
  if (is_written_json(value)) return std::string(written_text(value));
  std::string out;
  append_text(out, value);
  return out;
}

void print_text(std::ostream& out, const json& value) {
  if (is_written_json(value)) {
    auto text = written_text(value);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  } else {
    out << to_text(value);
  }
}

// Throws if a written text is not valid JSON, as `json::parse` does by default.
json as_tree(json value) {
  if (is_written_json(value)) return json::parse(written_text(value));
  if (value.is_structured() && holds_written(value)) {
    for (auto& item : value) item = as_tree(std::move(item));
  }
  return value;
}

}  // namespace kestrune::dispatch
