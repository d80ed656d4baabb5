// Results carry a value or a failure, and only a failure passes on to a result of another kind.
// Checked when this file compiles: a conversion that should not exist fails the build.
#include "core/result.hpp"

#include <string>
#include <type_traits>

using namespace kestrune;

namespace {

// Handing over a result of another kind would turn a success into a failure without a message,
// so it must not compile; a failure is passed on as its Error.
static_assert(!std::is_constructible_v<Result<int>, Status>);
static_assert(!std::is_constructible_v<Result<int>, Status&>);
static_assert(!std::is_constructible_v<Result<int>, Result<std::string>>);
static_assert(!std::is_constructible_v<Status, Result<int>>);
static_assert(!std::is_constructible_v<Status, Result<int>&>);
static_assert(!std::is_constructible_v<Result<Result<int>>, Status>);
static_assert(std::is_convertible_v<Error, Result<int>>);
static_assert(std::is_convertible_v<Error, Status>);
static_assert(std::is_convertible_v<Result<int>, Result<Result<int>>>);

}  // namespace
