#pragma once
// One field table per record drives everything generic about it: the select list, reading a row
// by column name, the ordered JSON form, the insert column list and decoding from JSON.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "db/datetime.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {

using json = nlohmann::ordered_json;

template <class Record, class T>
struct Field {
  const char* name;
  T Record::*member;
  using type = T;
};

template <class Record, class T>
constexpr Field<Record, T> field(const char* name, T Record::*member) {
  return {name, member};
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
inline constexpr bool is_optional_v = is_optional<T>::value;

// How one field type is bound, read from a column, and written to JSON.
template <class T>
struct Codec;

template <>
struct Codec<int32_t> {
  static db::Value bind(int32_t v) { return int64_t{v}; }
  static kestrune::Result<int32_t> read(const db::Statement& s, int column);
  static json to_json(int32_t v) { return v; }
};

template <>
struct Codec<int64_t> {
  static db::Value bind(int64_t v) { return v; }
  static kestrune::Result<int64_t> read(const db::Statement& s, int column) {
    return s.column_int64(column);
  }
  static json to_json(int64_t v) { return v; }
};

template <>
struct Codec<bool> {
  static db::Value bind(bool v) { return int64_t{v ? 1 : 0}; }
  static kestrune::Result<bool> read(const db::Statement& s, int column) {
    return s.column_int64(column) != 0;
  }
  static json to_json(bool v) { return v; }
};

template <>
struct Codec<std::string> {
  static db::Value bind(const std::string& v) { return v; }
  static kestrune::Result<std::string> read(const db::Statement& s, int column) {
    return s.column_text(column);
  }
  static json to_json(const std::string& v) { return v; }
};

template <>
struct Codec<db::DateTime> {
  static db::Value bind(const db::DateTime& v) { return v.stored(); }
  static kestrune::Result<db::DateTime> read(const db::Statement& s, int column);
  static json to_json(const db::DateTime& v) { return v.json(); }
};

// Lists of texts travel only as JSON (input records, generated listing texts): never bound to a
// statement or read from a row.
template <>
struct Codec<std::vector<std::string>> {
  static json to_json(const std::vector<std::string>& v) { return v; }
};

template <class T>
struct Codec<std::optional<T>> {
  static db::Value bind(const std::optional<T>& v) { return v ? Codec<T>::bind(*v) : db::Value{}; }
  static kestrune::Result<std::optional<T>> read(const db::Statement& s, int column) {
    if (s.is_null(column)) return std::optional<T>{};
    auto value = Codec<T>::read(s, column);
    if (!value) return std::move(value).take_error();
    return std::optional<T>(std::move(*value));
  }
  static json to_json(const std::optional<T>& v) { return v ? Codec<T>::to_json(*v) : json(); }
};

template <class T>
db::Value bind_value(const T& v) {
  return Codec<T>::bind(v);
}

// Reads one field from the statement's `column`, which carries the field `name`.
template <class T>
kestrune::Result<T> read_column_at(const db::Statement& s, int column, const char* name) {
  if constexpr (!is_optional_v<T>) {
    if (s.is_null(column)) {
      return kestrune::Error{std::string("Unexpected null for non-null column `") + name + "`"};
    }
  }
  return Codec<T>::read(s, column);
}

template <class Record, class F>
void for_each_field(F&& f) {
  std::apply([&](const auto&... fld) { (f(fld), ...); }, Record::fields());
}

template <class Record>
json to_json(const Record& r) {
  json out = json::object();
  auto& members = out.get_ref<json::object_t&>();
  members.reserve(std::tuple_size_v<decltype(Record::fields())>);
  // Keys are unique by construction, so append instead of the ordered map's linear lookup.
  for_each_field<Record>([&](const auto& fld) {
    using T = typename std::decay_t<decltype(fld)>::type;
    members.emplace_back(fld.name, Codec<T>::to_json(r.*(fld.member)));
  });
  return out;
}

template <class Record>
inline constexpr size_t field_count = std::tuple_size_v<decltype(Record::fields())>;

// The statement's column of each field of a record, in field order.
template <class Record>
using ColumnIndexes = std::array<int, field_count<Record>>;

// Finds each field's column by its name, whatever its position in the statement: once per
// statement, so that rows are read by position.
template <class Record>
kestrune::Result<ColumnIndexes<Record>> column_indexes(const db::Statement& s) {
  ColumnIndexes<Record> out{};
  std::optional<kestrune::Error> failure;
  size_t i = 0;
  for_each_field<Record>([&](const auto& fld) {
    out[i] = s.column_index(fld.name);
    if (out[i++] < 0 && !failure) {
      failure = kestrune::Error{std::string("Column `") + fld.name + "` is not in the result"};
    }
  });
  if (failure) return std::move(*failure);
  return out;
}

template <class Record>
kestrune::Result<Record> read_row(const db::Statement& s, const ColumnIndexes<Record>& columns) {
  Record r{};
  std::optional<kestrune::Error> failure;
  size_t i = 0;
  for_each_field<Record>([&](const auto& fld) {
    int column = columns[i++];
    if (failure) return;
    using T = typename std::decay_t<decltype(fld)>::type;
    auto value = read_column_at<T>(s, column, fld.name);
    if (!value) {
      failure = std::move(value).take_error();
      return;
    }
    r.*(fld.member) = std::move(*value);
  });
  if (failure) return std::move(*failure);
  return r;
}

template <class Record>
kestrune::Result<Record> read_row(const db::Statement& s) {
  auto columns = column_indexes<Record>(s);
  if (!columns) return std::move(columns).take_error();
  return read_row<Record>(s, *columns);
}

}  // namespace kestrune::models
