#pragma once
#include "core/unique_fd.hpp"

namespace shell {

using kestrune::UniqueFd;

}  // namespace shell
