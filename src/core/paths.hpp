#pragma once
#include <filesystem>

#include "core/result.hpp"

namespace kestrune {

inline constexpr const char* kIdentifier = "kestrune";

// $XDG_DATA_HOME/kestrune/ (by default ~/.local/share/kestrune/).
Result<std::filesystem::path> app_data_dir();

}  // namespace kestrune
