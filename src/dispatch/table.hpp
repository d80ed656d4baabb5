#pragma once
// A command is one row of data: its name, its mode and its keys. The handler's own parameter
// types drive the decoding, key by key in parameter order.

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "dispatch/answer.hpp"
#include "models/decode.hpp"

namespace dispatch {

enum class Mode {
  sync,    // run on the calling thread, answered before dispatch returns
  async,   // run as a task of its own on the worker pool
  serial,  // a task, but run one after another in arrival order
  stub,    // decode the one argument and answer null
};

struct CommandRow {
  std::string name;
  Mode mode;
  std::vector<std::string> keys;
  std::function<Outcome(const json& args)> run;
};

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using result = R;
  using args = std::tuple<std::decay_t<A>...>;
};

inline std::string invalid_args(const std::string& key, const std::string& command,
                                const std::string& detail) {
  return "invalid args `" + key + "` for command `" + command + "`: " + detail;
}

// Decodes every key in order into `out`; the first failure is the rejection text.
template <class Args, size_t... I>
std::optional<std::string> decode_all(
    const json& args, const std::string& command, const std::vector<std::string>& keys,
    std::tuple<std::optional<std::tuple_element_t<I, Args>>...>& out, std::index_sequence<I...>) {
  std::optional<std::string> failure;
  auto one = [&](auto index) {
    constexpr size_t i = decltype(index)::value;
    using T = std::tuple_element_t<i, Args>;
    auto decoded = models::decode_key<T>(args, keys[i]);
    if (auto* value = std::get_if<T>(&decoded)) {
      std::get<i>(out).emplace(std::move(*value));
      return true;
    }
    if (std::holds_alternative<models::Missing>(decoded)) {
      failure =
          invalid_args(keys[i], command, "command " + command + " missing required key " + keys[i]);
    } else {
      failure = invalid_args(keys[i], command, std::get<models::Invalid>(decoded).detail);
    }
    return false;
  };
  (void)one;  // unused by commands without arguments
  (void)(one(std::integral_constant<size_t, I>{}) && ...);
  return failure;
}

template <auto F>
std::function<Outcome(const json&)> make_runner(std::string name, std::vector<std::string> keys) {
  using Sig = Signature<decltype(F)>;
  using Args = typename Sig::args;
  constexpr size_t N = std::tuple_size_v<Args>;
  return [name = std::move(name), keys = std::move(keys)](const json& args) -> Outcome {
    return [&]<size_t... I>(std::index_sequence<I...> seq)->Outcome {
      std::tuple<std::optional<std::tuple_element_t<I, Args>>...> decoded;
      if (auto failure = decode_all<Args>(args, name, keys, decoded, seq)) return reject(*failure);
      try {
        if constexpr (std::is_void_v<typename Sig::result>) {
          F(std::move(*std::get<I>(decoded))...);
          return resolve(nullptr);
        } else {
          return to_outcome(F(std::move(*std::get<I>(decoded))...), name);
        }
      } catch (const std::exception& e) {
        return reject("command " + name + " failed: " + e.what());
      } catch (...) {
        return reject("command " + name + " failed");
      }
    }
    (std::make_index_sequence<N>{});
  };
}

// Failure policies of a row. The handler returns its failure as a value; where a command
// answers a plain value instead of rejecting, the row wraps the handler in one of these:
//   null_on_failure   the value (or nothing, for an optional) answers; a failure answers null
//   empty_on_failure  the list answers; a failure answers []
//   zero_on_failure   the number answers; a failure answers 0
//   always_null       the call answers null whatever the handler returned
enum class Fallback { null, empty, zero };

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;
template <class T>
inline constexpr bool is_vector_v = false;
template <class T>
inline constexpr bool is_vector_v<std::vector<T>> = true;

template <auto F>
struct Adapted;
template <class R, class... A, R (*F)(A...)>
struct Adapted<F> {
  template <Fallback K>
  static auto value_or_fallback(A... args) {
    auto result = F(std::forward<A>(args)...);
    if constexpr (std::is_same_v<R, kestrune::Status>) {
      static_assert(K == Fallback::null, "a handler without a value can only answer null");
      return;
    } else {
      using V = std::decay_t<decltype(result.value())>;
      static_assert(
          K != Fallback::empty || is_vector_v<V> || std::is_same_v<V, models::StreamedList>,
          "[] stands for an empty list");
      static_assert(K != Fallback::zero || std::is_arithmetic_v<V>, "0 stands for a number");
      static_assert(K == Fallback::empty || !std::is_same_v<V, models::StreamedList>,
                    "a list's fallback is []");
      if constexpr (std::is_same_v<V, models::StreamedList>) {
        // A list that fails while it is written answers [] as well.
        if (!result) return V{};
        return std::move(result).value().on_failure([](models::ListFailure failure) {
          return models::ListFailure{true, json::array(), std::move(failure.cause)};
        });
      } else if constexpr (K == Fallback::null && !is_optional_v<V>) {
        // A value that is always there on success still answers null on failure.
        return result ? std::optional<V>(std::move(result).value()) : std::nullopt;
      } else {
        return result ? std::move(result).value() : V{};
      }
    }
  }

  static void answering_null(A... args) {
    [[maybe_unused]] auto result = F(std::forward<A>(args)...);
  }
};

template <auto F>
inline constexpr auto null_on_failure = &Adapted<F>::template value_or_fallback<Fallback::null>;
template <auto F>
inline constexpr auto empty_on_failure = &Adapted<F>::template value_or_fallback<Fallback::empty>;
template <auto F>
inline constexpr auto zero_on_failure = &Adapted<F>::template value_or_fallback<Fallback::zero>;
template <auto F>
inline constexpr auto always_null = &Adapted<F>::answering_null;

template <auto F, Mode M, class... Keys>
CommandRow row(const char* name, Keys... keys) {
  static_assert(sizeof...(Keys) == std::tuple_size_v<typename Signature<decltype(F)>::args>,
                "one key per handler parameter");
  std::vector<std::string> key_list{keys...};
  return {name, M, key_list, make_runner<F>(name, key_list)};
}

template <auto F, class... Keys>
CommandRow sync(const char* name, Keys... keys) {
  return row<F, Mode::sync>(name, keys...);
}
template <auto F, class... Keys>
CommandRow async(const char* name, Keys... keys) {
  return row<F, Mode::async>(name, keys...);
}
template <auto F, class... Keys>
CommandRow serial(const char* name, Keys... keys) {
  return row<F, Mode::serial>(name, keys...);
}

template <class T>
void ignore_argument(T) {}

template <class T>
CommandRow stub(const char* name, const char* key) {
  return {name, Mode::stub, {key}, make_runner<&ignore_argument<T>>(name, {key})};
}

// The application's commands, in the order of the table.
const std::vector<CommandRow>& command_table();

}  // namespace dispatch
