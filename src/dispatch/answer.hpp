/*
 * Converts whatever type a command handler returns into an `Outcome`, choosing the conversion at
 * compile time. `to_outcome` separates success from failure and sets streamed lists aside, and
 * `to_answer` turns the remaining values into JSON, calling itself for nested ones. Vectors of
 * records that `models::write_json` accepts become ready-written text instead of a tree, so a
 * consumer that looks inside an answer has to allow for such opaque values.
 */
#pragma once
// Turns a handler's result into the call's one answer.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "dispatch/answer_text.hpp"
#include "models/field.hpp"
#include "models/json_writer.hpp"

namespace kestrune::dispatch {

using json = nlohmann::ordered_json;

// What a call answers: resolved with a value or rejected with one, or a list that is written as
// it is read when the answer is delivered.
struct Outcome {
  // When `list` is set, this is only provisional: the list has yet to be read and may still fail,
  // and `value` is null.
  bool resolved = true;
  json value;
  std::optional<models::StreamedList> list;
};

inline Outcome resolve(json v) {
  return {true, std::move(v), std::nullopt};
}
inline Outcome reject(json v) {
  return {false, std::move(v), std::nullopt};
}

template <class T>
concept Record = requires {
  T::fields();
};

// Declared ahead of `to_answer_impl`, which calls it for nested values; the two templates call
// each other.
template <class T>
json to_answer(const T& value);

template <class T>
concept WritableRecord = requires(models::JsonWriter& w, const T& item) {
  models::write_json(w, item);
};

// A list of records, the answers that grow with the catalogue, is written as text at once.
template <WritableRecord T>
json written_list(const std::vector<T>& items) {
  models::JsonWriter w;
  // Starts the text after the room that `written_text` skips and `wrap_written` fills, so this
  // call has to come before the first `raw`.
  w.start_written_list(items.size());
  w.raw('[');
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) w.raw(',');
    models::write_json(w, items[i]);
  }
  w.raw(']');
  return written_json(w.take());
}

// The order of the branches matters, since a type may fit several. JSON values are taken first
// because they also have a `value_type`, and a type's own `to_json` wins over its `fields`.
// Strings are kept out of the container branch, which would otherwise turn them into arrays of
// characters.
template <class T>
json to_answer_impl(const T& value) {
  if constexpr (std::is_same_v<T, json>) {
    return value;
  } else if constexpr (requires { value.to_json(); }) {
    return value.to_json();
  } else if constexpr (Record<T>) {
    return models::to_json(value);
  } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
    if constexpr (std::is_same_v<T, std::optional<typename T::value_type>>) {
      // An empty optional answers null.
      return value ? to_answer(*value) : json();
    } else if constexpr (std::is_same_v<T, std::vector<typename T::value_type>> &&
                         WritableRecord<typename T::value_type>) {
      return written_list(value);
    } else {
      json out = json::array();
      auto& items = out.get_ref<json::array_t&>();
      items.reserve(value.size());
      // Each element is converted by its own type, so a map's entries come out as pairs: {a: 1}
      // becomes [["a", 1]].
      for (const auto& item : value) items.push_back(to_answer(item));
      return out;
    }
  } else if constexpr (requires {
                         value.first;
                         value.second;
                       }) {
    return json::array({to_answer(value.first), to_answer(value.second)});
  } else {
    return json(value);
  }
}

template <class T>
json to_answer(const T& value) {
  return to_answer_impl(value);
}

template <class T>
inline constexpr bool is_streamed_result_v = false;
// Matches a `Result` around a streamed list, which `to_outcome` has to catch before its general
// `Result` branch tries to convert the list to JSON.
template <class T>
inline constexpr bool is_streamed_result_v<kestrune::Result<T>> = models::is_streamed_list_v<T>;

template <class T>
Outcome to_outcome(T&& result) {
  using R = std::decay_t<T>;
  if constexpr (models::is_streamed_list_v<R>) {
    return {true, nullptr, models::StreamedList(std::move(result))};
  } else if constexpr (is_streamed_result_v<R>) {
    // A failure to prepare the list is known here and rejects at once; failures while reading it
    // show up only at delivery.
    if (!result) return reject(result.error());
    return {true, nullptr, models::StreamedList(std::move(result).value())};
  } else if constexpr (std::is_same_v<R, kestrune::Status>) {
    // A `Status` has no value to give, so success answers null.
    return result ? resolve(nullptr) : reject(result.error());
  } else if constexpr (requires {
                         result.ok();
                         result.error();
                         result.value();
                       }) {
    return result ? resolve(to_answer(result.value())) : reject(result.error());
  } else {
    return resolve(to_answer(result));
  }
}

}  // namespace kestrune::dispatch
