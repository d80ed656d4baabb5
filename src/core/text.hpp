#pragma once
#include <cstdint>
#include <string_view>

namespace kestrune {

bool is_valid_utf8(std::string_view text);

}  // namespace kestrune
