#pragma once
// A command is one row of data: its name, its mode and its handler. The handler's argument
// record drives the decoding.

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"
#include "dispatch/answer.hpp"
#include "dispatch/ts_types.hpp"
#include "models/decode.hpp"

namespace kestrune::dispatch {

enum class Mode {
  sync,    // run on the calling thread, answered before dispatch returns
  async,   // run as a task of its own on the worker pool
  serial,  // a task, but run one after another in arrival order
  stub,    // decode the one argument and answer null
};

// Runs one command: decodes its arguments, calls its handler and answers. `where` is the
// catalogue the command's connection opens, should the handler touch it.
using Runner = std::function<Outcome(const json& args, const db::Location& where)>;

// The TypeScript types of a command's keys and answer, written only when called (by the command
// map's generator), so that a row costs the application one pointer.
using DescribeTypes = ts::CommandTypes (*)(ts::Records& records);

struct CommandRow {
  std::string name;
  Mode mode;
  std::vector<std::string> keys;
  Runner run;
  DescribeTypes types = nullptr;
  // Whether the handler takes the command's connection: a command that does not never opens
  // the catalogue, and a runner may leave the catalogue unprepared for it.
  bool uses_catalogue = false;
};

// A command's arguments as one record: its field table names the wire keys, in the order they
// are decoded (the first bad or missing key is the one a rejection names).
template <class T>
concept CommandArgs = requires {
  T::fields();
};

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using result = R;
  // A handler that touches the catalogue takes the command's connection first.
  static constexpr bool takes_connection = [] {
    if constexpr (sizeof...(A) == 0) {
      return false;
    } else {
      return std::is_same_v<std::tuple_element_t<0, std::tuple<A...>>, db::Connection&>;
    }
  }();
  // The parameters decoded from the arguments: every one after the connection.
  using decoded = decltype([] {
    if constexpr (takes_connection) {
      return []<class C, class... Rest>(std::type_identity<std::tuple<C, Rest...>>) {
        return std::tuple<std::decay_t<Rest>...>{};
      }(std::type_identity<std::tuple<A...>>{});
    } else {
      return std::tuple<std::decay_t<A>...>{};
    }
  }());
};

inline std::string invalid_args(const std::string& key, const std::string& command,
                                const std::string& detail) {
  return "invalid args `" + key + "` for command `" + command + "`: " + detail;
}

// The rejection of a key that did not decode.
template <class T>
std::string rejection(const models::Decoded<T>& decoded, const std::string& key,
                      const std::string& command) {
  if (std::holds_alternative<models::Missing>(decoded)) {
    return invalid_args(key, command, "command " + command + " missing required key " + key);
  }
  return invalid_args(key, command, std::get<models::Invalid>(decoded).detail);
}

// Decodes the record's fields from the keys its field table names, in order.
template <CommandArgs Args>
std::optional<std::string> decode_record(const json& args, const std::string& command, Args& out) {
  std::optional<std::string> failure;
  models::for_each_field<Args>([&](const auto& f) {
    if (failure) return;
    using T = typename std::decay_t<decltype(f)>::type;
    auto decoded = models::decode_key<T>(args, f.name);
    if (auto* value = std::get_if<T>(&decoded)) {
      out.*(f.member) = std::move(*value);
    } else {
      failure = rejection(decoded, f.name, command);
    }
  });
  return failure;
}

template <CommandArgs Args>
std::vector<std::string> keys_of() {
  std::vector<std::string> keys;
  models::for_each_field<Args>([&](const auto& f) { keys.emplace_back(f.name); });
  return keys;
}

// Calls the handler with the decoded values, giving it the command's connection first when it
// takes one, and answers its result; nothing thrown leaves the command.
template <auto F, class Values, size_t... I>
Outcome call_handler(const std::string& name, const db::Location& where, Values& values,
                     std::index_sequence<I...>) {
  using Sig = Signature<decltype(F)>;
  try {
    auto invoke = [&] {
      if constexpr (Sig::takes_connection) {
        db::Connection connection(where);
        return F(connection, std::move(*std::get<I>(values))...);
      } else {
        return F(std::move(*std::get<I>(values))...);
      }
    };
    if constexpr (std::is_void_v<typename Sig::result>) {
      invoke();
      return resolve(nullptr);
    } else {
      return to_outcome(invoke());
    }
  } catch (const std::exception& e) {
    return reject("command " + name + " failed: " + e.what());
  } catch (...) {
    return reject("command " + name + " failed");
  }
}

// A runner for a handler that takes the command's argument record.
template <auto F, CommandArgs Args>
Runner make_record_runner(std::string name) {
  return [name = std::move(name)](const json& args, const db::Location& where) -> Outcome {
    std::tuple<std::optional<Args>> record{Args{}};
    if (auto failure = decode_record(args, name, *std::get<0>(record))) return reject(*failure);
    return call_handler<F>(name, where, record, std::index_sequence<0>{});
  };
}

// Failure policies of a row. The handler returns its failure as a value; where a command
// answers a plain value instead of rejecting, the row wraps the handler in one of these:
//   null_on_failure   the value (or nothing, for an optional) answers; a failure answers null
//   empty_on_failure  the list answers; a failure answers []
//   zero_on_failure   the number answers; a failure answers 0
//   always_null       the call answers null whatever the handler returned
//   null_or_failure   null on success, the failure's text otherwise (the value is not answered)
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
      static_assert(K != Fallback::empty || is_vector_v<V> || models::is_streamed_list_v<V>,
                    "[] stands for an empty list");
      static_assert(K != Fallback::zero || std::is_arithmetic_v<V>, "0 stands for a number");
      static_assert(K == Fallback::empty || !models::is_streamed_list_v<V>,
                    "a list's fallback is []");
      if constexpr (models::is_streamed_list_v<V>) {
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

  static kestrune::Status null_or_failure(A... args) {
    auto result = F(std::forward<A>(args)...);
    if (!result) return std::move(result).take_error();
    return {};
  }

  static void answering_null(A... args) {
    auto result = F(std::forward<A>(args)...);
    if constexpr (requires { kestrune::best_effort(result, ""); }) {
      kestrune::best_effort(result, "the command answers null whatever the outcome");
    }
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
template <auto F>
inline constexpr auto null_or_failure = &Adapted<F>::null_or_failure;

// What the handler answers: its result as `to_outcome` writes it (a void handler answers null).
template <auto F>
std::string answer_type(ts::Records& records) {
  return ts::type_of<typename Signature<decltype(F)>::result>(records);
}

template <auto F, CommandArgs Args>
ts::CommandTypes record_row_types(ts::Records& records) {
  return {ts::record_keys<Args>(records), answer_type<F>(records)};
}

// A runner for a handler that takes no arguments (beyond the command's connection).
template <auto F>
Runner make_plain_runner(std::string name) {
  return [name = std::move(name)](const json&, const db::Location& where) -> Outcome {
    std::tuple<> none;
    return call_handler<F>(name, where, none, std::index_sequence<>{});
  };
}

template <auto F>
ts::CommandTypes plain_row_types(ts::Records& records) {
  return {{}, answer_type<F>(records)};
}

// A row: the handler takes nothing but the command's connection, or one argument record.
template <auto F, Mode M>
CommandRow row(const char* name) {
  using Decoded = typename Signature<decltype(F)>::decoded;
  constexpr bool uses_catalogue = Signature<decltype(F)>::takes_connection;
  if constexpr (std::tuple_size_v<Decoded> == 0) {
    return {name, M, {}, make_plain_runner<F>(name), &plain_row_types<F>, uses_catalogue};
  } else {
    static_assert(std::tuple_size_v<Decoded> == 1, "a handler takes one argument record");
    using Args = std::tuple_element_t<0, Decoded>;
    static_assert(CommandArgs<Args>, "a handler takes its argument record");
    return {name,
            M,
            keys_of<Args>(),
            make_record_runner<F, Args>(name),
            &record_row_types<F, Args>,
            uses_catalogue};
  }
}

template <auto F>
CommandRow sync(const char* name) {
  return row<F, Mode::sync>(name);
}
template <auto F>
CommandRow async(const char* name) {
  return row<F, Mode::async>(name);
}
template <auto F>
CommandRow serial(const char* name) {
  return row<F, Mode::serial>(name);
}

template <class T>
void ignore_argument(T) {}

// A command that decodes its argument record and answers null.
template <CommandArgs Args>
CommandRow stub(const char* name) {
  return {name, Mode::stub, keys_of<Args>(), make_record_runner<&ignore_argument<Args>, Args>(name),
          &record_row_types<&ignore_argument<Args>, Args>};
}

// The application's commands, in the order of the table.
const std::vector<CommandRow>& command_table();

}  // namespace kestrune::dispatch
