#pragma once
#include "core/unique_fd.hpp"

namespace kestrune::shell {

using kestrune::UniqueFd;

}  // namespace kestrune::shell
