#pragma once
// Writes the JSON text of records straight from their fields, without building a JSON tree
// first. The text is byte for byte what dumping the record's tree gives (compact, UTF-8 kept,
// bytes that are not UTF-8 replaced), so a large answer costs one pass over its rows.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/field.hpp"
#include "models/list_room.hpp"

namespace kestrune::models {

// Where the text of a long answer goes, a block at a time, as it is written; false when the
// reader has gone away and writing should stop.
using BlockSink = std::function<bool(std::string_view block)>;

class JsonWriter {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Room for about this many bytes before the first growth; untouched until written.
  void reserve(size_t bytes);
  // Starts a list answered whole: the headroom a written answer keeps in front of its text, then
  // room for about `items` records.
  void start_written_list(size_t items);
  // The same for a list whose length is not known ahead: room for a year of a large catalogue.
  void start_written_list();
  // From now on, whenever `flush_full_block` finds at least `block_bytes` written, they go to
  // `sink` and the room is reused: the text never exists whole.
  void send_blocks_to(BlockSink sink, size_t block_bytes);

  void raw(std::string_view text) {
    if (out_.capacity() - out_.size() < text.size()) make_room(text.size());
    // Appended into reserved capacity: one copy, no zero-filling first.
    out_.insert(out_.end(), text.begin(), text.end());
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
  void date_time(const db::DateTime& v) {
    char text[db::DateTime::kMaxTextBytes + 2];
    text[0] = '"';
    size_t n = v.format_to(text + 1, 'T');
    text[n + 1] = '"';
    raw(std::string_view(text, n + 2));
  }
  // `"name":`, for names of the field tables (plain ASCII).
  void key(std::string_view name) {
    raw('"');
    raw(name);
    raw("\":");
  }

  // With a sink: sends what is written once it fills a block (call it between items). False
  // once the sink has refused a block.
  bool flush_full_block() { return !sink_ || out_.size() < block_bytes_ || flush(); }
  // With a sink: sends whatever is written. False once the sink has refused a block.
  bool flush();
  // Whether any block has gone to the sink.
  bool sent_any() const { return sent_any_; }

  Bytes take() { return std::move(out_); }

 private:
  void make_room(size_t bytes);

  // Written bytes are all of `out_`; its spare capacity is the room, touched only when written.
  Bytes out_;
  BlockSink sink_;
  size_t block_bytes_ = 0;
  bool sent_any_ = false;
  bool refused_ = false;
};

// What a list's failure says when its reader stopped taking blocks.
inline constexpr std::string_view kReaderGone = "the answer's reader has gone away";

// How writing a list ended when it failed: the answer the call gives instead (resolved with a
// value, or rejected with one), and what went wrong, for an answer already partly sent.
struct ListFailure {
  bool resolved = false;
  json value;
  std::string cause;
};

// A list answer that is written as its rows are read, once the transport says where the text
// goes: its rows never exist as records, and through a sink its text never exists whole. Default,
// it is the empty list.
class StreamedList {
 public:
  // Writes the whole list (brackets included) into the writer, flushing full blocks between
  // items; nullopt when it is complete.
  using Writer = std::function<std::optional<ListFailure>(JsonWriter&)>;

  StreamedList() = default;
  explicit StreamedList(Writer writer) : writer_(std::move(writer)) {}

  std::optional<ListFailure> write(JsonWriter& w) const;
  // The same list, with `map` deciding what a failure answers.
  StreamedList on_failure(std::function<ListFailure(ListFailure)> map) &&;

 private:
  Writer writer_;
};

// A streamed list of `Item` records as `write_json` writes them. The type only says what the list
// holds (the page's command map reads it); the text is the list's own.
template <class Item>
class StreamedListOf : public StreamedList {
 public:
  StreamedListOf() = default;
  explicit StreamedListOf(StreamedList list) : StreamedList(std::move(list)) {}

  StreamedListOf on_failure(std::function<ListFailure(ListFailure)> map) && {
    return StreamedListOf(std::move(*this).StreamedList::on_failure(std::move(map)));
  }
};

template <class T>
inline constexpr bool is_streamed_list_v = std::is_base_of_v<StreamedList, T>;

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
  w.date_time(v);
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

}  // namespace kestrune::models
