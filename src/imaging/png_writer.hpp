#pragma once
// A PNG encoder that compresses bands of rows on all cores. Each band is deflated on its own;
// all but the last end their deflate data on a byte boundary without closing the stream, so that
// the bands in order are the one zlib stream the format requires. Where the bands begin follows
// from the image alone, so the same pixels give the same file on any machine.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image_core.hpp"

namespace kestrune::imaging::png_writer {

// A PNG file as the pieces it is made of, in file order: written out one after the other (or
// gathered in one call) they are the file, without first joining them in memory.
struct Encoded {
  std::vector<std::string> pieces;

  std::vector<std::string_view> views() const;
  std::string joined() const;
};

// The PNG file, or nothing when the pixels have a colour layout PNG cannot hold directly
// (the caller then converts them first).
std::optional<Encoded> encode_pieces(const image_core::Pixels& pixels);
std::optional<std::string> encode(const image_core::Pixels& pixels);

}  // namespace kestrune::imaging::png_writer
