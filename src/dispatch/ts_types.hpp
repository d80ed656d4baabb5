#pragma once
// The TypeScript form of the values a command takes and answers, derived from the C++ types the
// row decodes and the answer it writes (answer.hpp). Records are named and declared once, from
// their field tables. Only the command map's generator calls these.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/datetime.hpp"
#include "models/field.hpp"
#include "models/json_writer.hpp"
#include "models/models.hpp"

namespace kestrune::dispatch::ts {

// The interfaces a description refers to, by name: each one's whole declaration.
struct Records {
  std::map<std::string, std::string> declarations;
};

// One argument key: its type, and whether the key may be left out (it decodes as optional).
struct Key {
  std::string type;
  bool optional = false;
};

// What a command takes, key by key in the row's order, and what it answers.
struct CommandTypes {
  std::vector<Key> args;
  std::string answer;
};

template <class T>
struct TsType;

template <class T>
std::string type_of(Records& records) {
  return TsType<T>::describe(records);
}

// A record's name: the one it gives itself, or else its C++ name without the namespaces.
template <class T>
std::string record_name() {
  if constexpr (requires { T::type_name; }) {
    return T::type_name;
  } else {
    std::string_view full = __PRETTY_FUNCTION__;
    auto start = full.find("T = ") + 4;
    auto name = full.substr(start, full.find_first_of(";]", start) - start);
    return std::string(
        name.substr(name.rfind("::") == std::string_view::npos ? 0 : name.rfind("::") + 2));
  }
}

// Declares the interface of a record once; its fields' records are declared first.
template <class T>
std::string declare_record(Records& records) {
  std::string name = record_name<T>();
  if (records.declarations.contains(name)) return name;
  records.declarations[name];  // marks it, should a field refer back to it
  std::string members;
  models::for_each_field<T>([&](const auto& f) {
    using F = typename std::decay_t<decltype(f)>::type;
    members += std::string("  ") + f.name + ": " + type_of<F>(records) + ";\n";
  });
  records.declarations[name] = "export interface " + name + " {\n" + members + "}\n";
  return name;
}

template <class T>
concept FieldRecord = requires {
  T::fields();
};

template <class T>
inline constexpr bool always_false = false;

template <class T>
struct TsType {
  static std::string describe(Records& records) {
    if constexpr (FieldRecord<T>) {
      return declare_record<T>(records);
    } else if constexpr (std::is_same_v<T, bool>) {
      return "boolean";
    } else if constexpr (std::is_arithmetic_v<T>) {
      return "number";
    } else {
      static_assert(always_false<T>, "this type has no TypeScript form yet");
      return {};
    }
  }
};

template <>
struct TsType<std::string> {
  static std::string describe(Records&) { return "string"; }
};
template <>
struct TsType<db::DateTime> {
  static std::string describe(Records&) { return "string"; }
};
template <>
struct TsType<nlohmann::ordered_json> {
  static std::string describe(Records&) { return "unknown"; }
};
template <>
struct TsType<void> {
  static std::string describe(Records&) { return "null"; }
};
template <>
struct TsType<kestrune::Status> {
  static std::string describe(Records&) { return "null"; }
};
// A list written as its rows are read: its items' type.
template <class Item>
struct TsType<models::StreamedListOf<Item>> {
  static std::string describe(Records& records) { return type_of<Item>(records) + "[]"; }
};
// A product row with its images after its own fields.
template <>
struct TsType<models::ProductWithImages> {
  static std::string describe(Records& records) {
    std::string product = type_of<models::Product>(records);
    std::string images = "  images: " + type_of<models::Image>(records) + "[];\n";
    records.declarations.try_emplace(
        "ProductWithImages",
        "export interface ProductWithImages extends " + product + " {\n" + images + "}\n");
    return "ProductWithImages";
  }
};

// The settings row followed by the state of its keys.
template <>
struct TsType<models::SettingRead> {
  static std::string describe(Records& records) {
    std::string setting = type_of<models::Setting>(records);
    std::string keys =
        "  keys_unavailable: " + type_of<models::KeysUnavailable>(records) + " | null;\n";
    records.declarations.try_emplace(
        "SettingRead", "export interface SettingRead extends " + setting + " {\n" + keys + "}\n");
    return "SettingRead";
  }
};

template <class T>
struct TsType<std::optional<T>> {
  static std::string describe(Records& records) {
    std::string inner = type_of<T>(records);
    return inner == "unknown" || inner == "null" ? inner : inner + " | null";
  }
};
// Whether a type is a union at its top level, outside any brackets.
inline bool is_union(std::string_view type) {
  int depth = 0;
  for (char c : type) {
    if (c == '[' || c == '(' || c == '{' || c == '<') ++depth;
    if (c == ']' || c == ')' || c == '}' || c == '>') --depth;
    if (c == '|' && depth == 0) return true;
  }
  return false;
}

template <class T>
struct TsType<std::vector<T>> {
  static std::string describe(Records& records) {
    std::string inner = type_of<T>(records);
    return is_union(inner) ? "(" + inner + ")[]" : inner + "[]";
  }
};
template <class A, class B>
struct TsType<std::pair<A, B>> {
  static std::string describe(Records& records) {
    return "[" + type_of<A>(records) + ", " + type_of<B>(records) + "]";
  }
};
// A handler's result answers its value, or rejects.
template <class T>
struct TsType<kestrune::Result<T>> {
  static std::string describe(Records& records) { return type_of<T>(records); }
};

// One argument key decoded as T (decode_key reads a missing optional key as null).
template <class T>
Key key_of(Records& records) {
  return {type_of<T>(records), models::is_optional_v<T>};
}

// The keys of an argument record, in its field table's order.
template <class Args>
std::vector<Key> record_keys(Records& records) {
  std::vector<Key> keys;
  models::for_each_field<Args>([&](const auto& f) {
    keys.push_back(key_of<typename std::decay_t<decltype(f)>::type>(records));
  });
  return keys;
}

}  // namespace kestrune::dispatch::ts
