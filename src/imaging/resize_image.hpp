#pragma once
// Scaling designs to an exact width, keeping their aspect ratio, written as PNG.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct StartResizeImagesArgs;
struct StartResizeImagesByImportProcessIdArgs;
}  // namespace kestrune::models

namespace kestrune::imaging::resize_image {

// The widths a run accepts. The widest is the side of the largest square image the image core
// reads back, so that a square design resized to it can still be opened; anything wider, or no
// width at all, is a typing slip rather than a size, and a slip rewrites a whole folder.
inline constexpr uint32_t kNarrowestWidth = 1;
inline constexpr uint32_t kWidestWidth = 16384;

// The height an image of `width` x `height` gets at `target_width`: computed in single
// precision and truncated, so 1000 x 1032 at 4500 gives 4643.
uint32_t scaled_height(uint32_t width, uint32_t height, uint32_t target_width);

// Writes the resized image into `output_folder` under the input's file name. An input that
// cannot be decoded is reported on standard error and is not an error; a failed write is.
kestrune::Status resize_image(const std::filesystem::path& input, uint32_t target_width,
                              const std::filesystem::path& output_folder);

// The same, written over `path` itself.
kestrune::Status resize_image_and_save(const std::filesystem::path& path, uint32_t target_width);

// A width outside the accepted range is refused before anything is read or written.
// Every regular file (links followed) of `input_folder` named "*.png" (lower case only), one
// level deep, in listing order, resized into `output_folder`, which must exist.
kestrune::Status resize_folder(const models::StartResizeImagesArgs& args);

// The design file of each product of the import process, resized in place. A failed product
// lookup does nothing.
kestrune::Status resize_import_process(db::Connection& c,
                                       const models::StartResizeImagesByImportProcessIdArgs& args);

}  // namespace kestrune::imaging::resize_image
