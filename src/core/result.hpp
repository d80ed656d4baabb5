#pragma once
// Errors travel as values: a Result holds either the value or the error's message text.

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestrune {

template <class T>
class Result;

struct Error {
  std::string message;
};

inline Error fail(std::string message) {
  return Error{std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  // A failure, and only a failure: a step's failed result of another kind passes on as
  // `return std::move(step).take_error();`. There is deliberately no conversion from a result
  // of another kind, which would compile for a success and turn it into a failure.
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(state_).message; }
  // The failure, to pass on; only for a result known to have failed.
  Error take_error() && {
    assert(!ok() && "only a failure can be taken");
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  // A failure, and only a failure, as above.
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_.message; }
  Error take_error() && {
    assert(failed_ && "only a failure can be taken");
    return std::move(error_);
  }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = Result<void>;

// Lets a failure go on purpose. `why` names the failure that is accepted, for the reader: the
// call site says what it gives up instead of hiding the result behind a cast.
template <class T>
void best_effort(const Result<T>& /*result*/, std::string_view /*why*/) {}
// The same for the operations that answer only whether they succeeded.
inline void best_effort(bool /*succeeded*/, std::string_view /*why*/) {}

}  // namespace kestrune
