#pragma once
// One field table per record drives everything generic about it: the select list, reading a row
// by column name, the ordered JSON form, the insert column list and decoding from JSON.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "db/datetime.hpp"
#include "db/sqlite.hpp"

namespace models {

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

// Reads one field from the column of the same name, whatever its position in the statement.
template <class T>
kestrune::Result<T> read_column(const db::Statement& s, const char* name) {
  int column = s.column_index(name);
  if (column < 0) return kestrune::Error{std::string("Column `") + name + "` is not in the result"};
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
kestrune::Result<Record> read_row(const db::Statement& s) {
  Record r{};
  std::optional<kestrune::Error> failure;
  for_each_field<Record>([&](const auto& fld) {
    if (failure) return;
    using T = typename std::decay_t<decltype(fld)>::type;
    auto value = read_column<T>(s, fld.name);
    if (!value) {
      failure = std::move(value).take_error();
      return;
    }
    r.*(fld.member) = std::move(*value);
  });
  if (failure) return std::move(*failure);
  return r;
}

}  // namespace models
