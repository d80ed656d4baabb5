#pragma once
// A PNG encoder that compresses bands of rows on all cores. Each band is deflated on its own,
// primed with the 32 KiB of filtered data before it so nothing is lost at the seams, and the
// pieces are joined into the one zlib stream the format requires.

#include <optional>
#include <string>

#include "imaging/image_core.hpp"

namespace kestrune::helpers::png_writer {

// The PNG file, or nothing when the pixels have a colour layout PNG cannot hold directly
// (the caller then converts them first).
std::optional<std::string> encode(const image_core::Pixels& pixels);

}  // namespace kestrune::helpers::png_writer
