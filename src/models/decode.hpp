/*
 * Turns parsed JSON into C++ values through ArgDecoder specialisations picked at compile time by
 * the target type; optionals, vectors and records recurse into the decoder of what they hold.
 * decode_json_text starts from a text and decode_key from one member of an arguments object, and
 * both end in the same decoders. Decoding stops at the first bad value, whose message travels
 * outward unchanged, without the index or field it came from.
 */
#pragma once
// Decoding of JSON values into typed values by kind: command arguments and the JSON texts stored
// in rows alike. Each decoder answers the value or a description of what was wrong with it.

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/json_text.hpp"
#include "core/result.hpp"
#include "models/field.hpp"

namespace kestrune::models {

// Answered by decode_key alone, for an absent key. No ArgDecoder returns it, which is why code
// that finds no value in a decoder's answer may take the Invalid without checking.
struct Missing {};
struct Invalid {
  std::string detail;
};
template <class T>
using Decoded = std::variant<T, Missing, Invalid>;

// Left undefined on purpose of type checking: decoding into a type without a specialisation fails
// to compile.
template <class T>
struct ArgDecoder;

// A whole number outside the range of Int is an invalid value, anything else an invalid type.
// 3000000000 decodes as u32 but is refused as i32; 5.0 is held as floating point, so it is refused
// by both.
template <class Int>
Decoded<Int> decode_integer(const json& v, const char* expected) {
  if (v.is_number_integer()) {
    using Limits = std::numeric_limits<Int>;
    bool fits = false;
    // The range is compared in 64 bits before the narrowing cast, which would otherwise wrap.
    // Unsigned values need their own branch because those above the int64_t maximum would turn
    // negative if read as signed.
    if (v.is_number_unsigned()) {
      fits = v.get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
    } else {
      auto i = v.get<int64_t>();
      fits = i >= static_cast<int64_t>(Limits::min()) && i <= static_cast<int64_t>(Limits::max());
    }
    if (fits)
      return v.is_number_unsigned() ? static_cast<Int>(v.get<uint64_t>())
                                    : static_cast<Int>(v.get<int64_t>());
    return Invalid{"invalid value: " + kestrune::describe(v, kestrune::OtherKinds::value) +
                   ", expected " + expected};
  }
  return Invalid{"invalid type: " + kestrune::describe(v, kestrune::OtherKinds::value) +
                 ", expected " + expected};
}

template <>
struct ArgDecoder<int32_t> {
  static Decoded<int32_t> decode(const json& v) { return decode_integer<int32_t>(v, "i32"); }
};
template <>
struct ArgDecoder<uint32_t> {
  static Decoded<uint32_t> decode(const json& v) { return decode_integer<uint32_t>(v, "u32"); }
};
template <>
struct ArgDecoder<int64_t> {
  static Decoded<int64_t> decode(const json& v) { return decode_integer<int64_t>(v, "i64"); }
};
template <>
struct ArgDecoder<bool> {
  static Decoded<bool> decode(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    return Invalid{"invalid type: " + kestrune::describe(v, kestrune::OtherKinds::value) +
                   ", expected a boolean"};
  }
};
template <>
struct ArgDecoder<std::string> {
  static Decoded<std::string> decode(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    return Invalid{"invalid type: " + kestrune::describe(v, kestrune::OtherKinds::value) +
                   ", expected a string"};
  }
};

template <class T>
struct ArgDecoder<std::optional<T>> {
  static Decoded<std::optional<T>> decode(const json& v) {
    // Null is settled before the inner decoder runs, since that would refuse it as a wrong type.
    if (v.is_null()) return std::optional<T>{};
    auto inner = ArgDecoder<T>::decode(v);
    if (auto* value = std::get_if<T>(&inner)) return std::optional<T>(std::move(*value));
    // The variants differ in type, so the inner Invalid is taken out and wrapped again.
    return std::get<Invalid>(std::move(inner));
  }
};

template <class T>
struct ArgDecoder<std::vector<T>> {
  static Decoded<std::vector<T>> decode(const json& v) {
    if (!v.is_array())
      return Invalid{"invalid type: " + kestrune::describe(v, kestrune::OtherKinds::value) +
                     ", expected a sequence"};
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& element : v) {
      auto item = ArgDecoder<T>::decode(element);
      if (auto* value = std::get_if<T>(&item)) {
        out.push_back(std::move(*value));
      } else {
        // One bad element discards those already decoded: [1, "a", 3] as int32_t gives only the
        // error for "a". An empty array gives an empty vector.
        return std::get<Invalid>(std::move(item));
      }
    }
    return out;
  }
};

// Being a record takes both a type_name, used in the messages, and a field table.
template <class T>
concept InputRecord = requires {
  T::type_name;
  T::fields();
};

// A record is an object of its fields by name (other members ignored) or an array of its
// fields in declared order.
template <InputRecord R>
struct ArgDecoder<R> {
  static Decoded<R> decode(const json& v) {
    constexpr size_t count = std::tuple_size_v<decltype(R::fields())>;
    if (v.is_object()) {
      for (const auto& [key, value] : v.items()) {
        // The mark is a key prefix standing for a repeated member. It is looked for before any
        // field is decoded, so a duplicate is reported ahead of other errors, even when the key is
        // not a field of R.
        if (key.starts_with(kestrune::kRepeatedMemberMark)) {
          return Invalid{"duplicate field `" + key.substr(kestrune::kRepeatedMemberMark.size()) +
                         "`"};
        }
      }
    } else if (v.is_array()) {
      // The length must match exactly, which also keeps the indexing below in bounds: two elements
      // for a three-field record are refused.
      if (v.size() != count) {
        return Invalid{"invalid length " + std::to_string(v.size()) + ", expected struct " +
                       R::type_name + " with " + std::to_string(count) + " elements"};
      }
    } else {
      return Invalid{"invalid type: " + kestrune::describe(v, kestrune::OtherKinds::value) +
                     ", expected struct " + R::type_name};
    }
    R record{};
    std::optional<std::string> failure;
    size_t position = 0;
    for_each_field<R>([&](const auto& f) {
      size_t index = position++;
      // The visit cannot be broken off, so later fields are skipped and the first failure in
      // declared order is the one reported.
      if (failure) return;
      using T = typename std::decay_t<decltype(f)>::type;
      const json* member = nullptr;
      if (v.is_array()) {
        member = &v[index];
      } else if (auto it = v.find(f.name); it != v.end()) {
        member = &*it;
      }
      if (!member) {
        failure = std::string("missing field `") + f.name + "`";
        return;
      }
      auto decoded = ArgDecoder<T>::decode(*member);
      if (auto* value = std::get_if<T>(&decoded)) {
        record.*(f.member) = std::move(*value);
      } else {
        failure = std::get<Invalid>(std::move(decoded)).detail;
      }
    });
    if (failure) return Invalid{*failure};
    return record;
  }
};

// Looks `key` up in the arguments (not an object: every key is missing) and decodes it.
template <class T>
Decoded<T> decode_key(const json& args, const std::string& key) {
  const json* member = nullptr;
  if (args.is_object()) {
    if (auto it = args.find(key); it != args.end()) member = &*it;
  }
  if (!member) {
    // An absent optional becomes empty, as null does; other types answer Missing, so a caller can
    // tell absence from a bad value.
    if constexpr (is_optional_v<T>) return T{};
    return Missing{};
  }
  return ArgDecoder<T>::decode(*member);
}

// Reads `text` as JSON (a member given twice is refused when the type is a record) and decodes
// it as a T; the error is the reader's or the decoder's description.
template <class T>
kestrune::Result<T> decode_json_text(std::string_view text) {
  auto parsed = kestrune::parse_json(text);
  if (!parsed) return std::move(parsed).take_error();
  auto decoded = ArgDecoder<T>::decode(*parsed);
  if (auto* value = std::get_if<T>(&decoded)) return std::move(*value);
  return kestrune::Error{std::get<Invalid>(std::move(decoded)).detail};
}

}  // namespace kestrune::models
