#include "imaging/resize_image.hpp"

#include <cmath>
#include <iostream>
#include <string>

#include "core/console.hpp"
#include "imaging/image_core.hpp"
#include "imaging/resampler.hpp"
#include "models/args/images.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::imaging::resize_image {
namespace {

using kestrune::Error;
using kestrune::Status;

// Decodes, resizes and writes one image. Undecodable input is only reported.
Status resize_to(const std::filesystem::path& input, uint32_t target_width,
                 const std::filesystem::path& output) {
  kestrune::Result<image_core::Pixels> resized = Error{"not resized"};
  {  // the decoded source is released before the copy is encoded
    auto source = image_core::decode(input);
    if (!source) {
      kestrune::print_error_line("Error processing image " + input.string() + ": " +
                                 source.error());
      return {};
    }
    uint32_t height = scaled_height(source->width, source->height, target_width);
    resized = resampler::resize(*source, target_width, height, resampler::Kernel::lanczos3);
  }
  if (!resized) return Error{"Failed to save resized image: " + resized.error()};
  if (auto written = image_core::write_png(output, *resized); !written)
    return Error{"Failed to save resized image: " + written.error()};
  return {};
}

static_assert(uint64_t{kWidestWidth} * kWidestWidth == image_core::max_pixels);

// Refuses a width outside the accepted range, with a line on standard error like every other
// resizing failure, so that a run with a mistyped width starts nothing.
Status check_width(uint32_t width) {
  if (width >= kNarrowestWidth && width <= kWidestWidth) return {};
  std::string why = "Refused to resize: max_width must be a whole number from " +
                    std::to_string(kNarrowestWidth) + " to " + std::to_string(kWidestWidth) +
                    ", not " + std::to_string(width);
  kestrune::print_error_line(why);
  return Error{std::move(why)};
}

}  // namespace

uint32_t scaled_height(uint32_t width, uint32_t height, uint32_t target_width) {
  float scaled =
      (static_cast<float>(height) / static_cast<float>(width)) * static_cast<float>(target_width);
  if (!(scaled >= 0.0f)) return 0;
  if (scaled >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(scaled);
}

Status resize_image(const std::filesystem::path& input, uint32_t target_width,
                    const std::filesystem::path& output_folder) {
  return resize_to(input, target_width, output_folder / input.filename());
}

Status resize_image_and_save(const std::filesystem::path& path, uint32_t target_width) {
  return resize_to(path, target_width, path);
}

Status resize_folder(const models::StartResizeImagesArgs& args) {
  if (auto width = check_width(args.max_width); !width) return width;
  const std::filesystem::path output_folder = args.output_folder;
  std::error_code ec;
  std::filesystem::directory_iterator entries(std::filesystem::path(args.input_folder), ec);
  if (ec) return Error{"Failed to read input folder: " + ec.message()};
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto& entry = *it;
    std::error_code type_error;
    if (!entry.is_regular_file(type_error) || entry.path().extension() != ".png") continue;
    if (auto done = resize_image(entry.path(), args.max_width, output_folder); !done) return done;
  }
  return {};
}

Status resize_import_process(db::Connection& c,
                             const models::StartResizeImagesByImportProcessIdArgs& args) {
  if (auto width = check_width(args.max_width); !width) return width;
  auto products =
      services::query_products_service::get_products_by_import_process(c, args.import_process_id);
  if (!products) return {};
  for (const auto& item : *products) {
    if (!item.product.link) continue;
    if (auto done = resize_image_and_save(*item.product.link, args.max_width); !done) return done;
  }
  return {};
}

}  // namespace kestrune::imaging::resize_image
