#pragma once
// A cheap walk over an image file's structure before it is decoded, so that a file cut short
// (an interrupted copy or download) is refused with a text of its own, whatever happens to the
// decoder's shared error state in other threads.

#include <string>

namespace kestrune::image_library {

// Why the PNG, JPEG, WebP, GIF or TIFF content read from `fd` (as `loader` named it) is damaged,
// or "" when its structure is whole: every chunk, segment, block, strip or tile lies within the
// file, PNG chunks' CRCs match and the file reaches its end marker. The descriptor's offset is
// left where it is. Other formats answer "".
std::string damage_in(int fd, const char* loader);

}  // namespace kestrune::image_library
