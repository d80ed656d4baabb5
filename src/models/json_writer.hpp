#pragma once
// Writes the JSON text of records straight from their fields, without building a JSON tree
// first. The text is byte for byte what dumping the record's tree gives (compact, UTF-8 kept,
// bytes that are not UTF-8 replaced), so a large answer costs one pass over its rows.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/field.hpp"

namespace models {

class JsonWriter {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Room for about this many bytes before the first growth; untouched until written.
  void reserve(size_t bytes);
  void raw(std::string_view text) {
    if (out_.size() - used_ < text.size()) make_room(text.size());
    std::memcpy(out_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void raw(char c) { raw(std::string_view(&c, 1)); }
  void null() { raw("null"); }
  void boolean(bool v) { raw(v ? std::string_view("true") : std::string_view("false")); }
  void number(int64_t v) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    raw(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  void string(std::string_view text);
  // `"name":`, for names of the field tables (plain ASCII).
  void key(std::string_view name) {
    raw('"');
    raw(name);
    raw("\":");
  }
  Bytes take() {
    out_.resize(used_);
    used_ = 0;
    return std::move(out_);
  }

 private:
  void make_room(size_t bytes);

  // Written bytes are the first `used_` of `out_`; the rest is room, so an append is one copy.
  // The room grows a block at a time inside the reserved capacity, so the pages of a large
  // reservation are first touched when written, not all at once.
  Bytes out_;
  size_t used_ = 0;
};

// A list answer already written as JSON text, for lists too large to hold as records first.
// Empty, it is the empty list.
struct WrittenList {
  JsonWriter::Bytes text{'[', ']'};
};

inline void write_value(JsonWriter& w, int32_t v) {
  w.number(v);
}
inline void write_value(JsonWriter& w, int64_t v) {
  w.number(v);
}
inline void write_value(JsonWriter& w, bool v) {
  w.boolean(v);
}
inline void write_value(JsonWriter& w, const std::string& v) {
  w.string(v);
}
inline void write_value(JsonWriter& w, const db::DateTime& v) {
  w.string(v.json());
}
inline void write_value(JsonWriter& w, const std::vector<std::string>& v) {
  w.raw('[');
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) w.raw(',');
    w.string(v[i]);
  }
  w.raw(']');
}
template <class T>
void write_value(JsonWriter& w, const std::optional<T>& v) {
  if (v) {
    write_value(w, *v);
  } else {
    w.null();
  }
}

// The record as one object, its fields in the order of its field table (as `to_json`).
// Records with a JSON form of their own are left to it.
template <class Record>
requires requires {
  Record::fields();
} &&(!requires(const Record& r) { r.to_json(); }) void write_json(JsonWriter& w, const Record& r) {
  w.raw('{');
  bool first = true;
  for_each_field<Record>([&](const auto& fld) {
    if (!first) w.raw(',');
    first = false;
    w.key(fld.name);
    write_value(w, r.*(fld.member));
  });
  w.raw('}');
}

}  // namespace models
