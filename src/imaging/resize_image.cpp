#include "imaging/resize_image.hpp"

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "core/console.hpp"
#include "core/job_progress.hpp"
#include "imaging/image_core.hpp"
#include "imaging/resampler.hpp"
#include "models/args/images.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::imaging::resize_image {
namespace {

using kestrune::Error;
using kestrune::Status;

enum class Resized { written, undecodable };

// Decodes, resizes and writes one image. Undecodable input is only reported.
kestrune::Result<Resized> resize_to(const std::filesystem::path& input, uint32_t target_width,
                                    const std::filesystem::path& output) {
  kestrune::Result<image_core::Pixels> resized = Error{"not resized"};
  {  // the decoded source is released before the copy is encoded
    auto source = image_core::decode(input);
    if (!source) {
      kestrune::print_error_line("Error processing image " + input.string() + ": " +
                                 source.error());
      return Resized::undecodable;
    }
    uint32_t height = scaled_height(source->width, source->height, target_width);
    resized = resampler::resize(*source, target_width, height, resampler::Kernel::lanczos3);
  }
  if (!resized) return Error{"Failed to save resized image: " + resized.error()};
  if (auto written = image_core::write_png(output, *resized); !written)
    return Error{"Failed to save resized image: " + written.error()};
  return Resized::written;
}

// Resizes one file of a job and counts it: a file that does not decode counts as failed and the
// job goes on; a failed write ends the job.
Status resize_counted(const std::filesystem::path& input, uint32_t target_width,
                      const std::filesystem::path& output, job_progress::Tracker& progress) {
  progress.working_on(input.filename().string());
  auto resized = resize_to(input, target_width, output);
  if (!resized || *resized == Resized::undecodable) {
    progress.failed();
  } else {
    progress.succeeded();
  }
  if (!resized) return std::move(resized).take_error();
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

// The folder's regular files (links followed) named "*.png" (lower case only), in listing order.
kestrune::Result<std::vector<std::filesystem::path>> png_files(const std::string& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(std::filesystem::path(folder), ec);
  if (ec) return Error{"Failed to read input folder: " + ec.message()};
  std::vector<std::filesystem::path> found;
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto& entry = *it;
    std::error_code type_error;
    if (!entry.is_regular_file(type_error) || entry.path().extension() != ".png") continue;
    found.push_back(entry.path());
  }
  return found;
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
  if (auto resized = resize_to(input, target_width, output_folder / input.filename()); !resized)
    return std::move(resized).take_error();
  return {};
}

Status resize_image_and_save(const std::filesystem::path& path, uint32_t target_width) {
  if (auto resized = resize_to(path, target_width, path); !resized)
    return std::move(resized).take_error();
  return {};
}

Status resize_folder(const models::StartResizeImagesArgs& args) {
  if (auto width = check_width(args.max_width); !width) return width;
  // The folder is listed whole first, so that the job can tell how many files it has found.
  auto files = png_files(args.input_folder);
  if (!files) return std::move(files).take_error();
  job_progress::Tracker progress;
  progress.found(files->size());
  const std::filesystem::path output_folder = args.output_folder;
  for (const auto& input : *files) {
    if (auto done =
            resize_counted(input, args.max_width, output_folder / input.filename(), progress);
        !done)
      return done;
  }
  return {};
}

Status resize_import_process(db::Connection& c,
                             const models::StartResizeImagesByImportProcessIdArgs& args) {
  if (auto width = check_width(args.max_width); !width) return width;
  auto products =
      services::query_products_service::get_products_by_import_process(c, args.import_process_id);
  if (!products) return {};
  std::vector<std::filesystem::path> designs;
  for (const auto& item : *products) {
    if (item.product.link) designs.emplace_back(*item.product.link);
  }
  job_progress::Tracker progress;
  progress.found(designs.size());
  for (const auto& design : designs) {
    if (auto done = resize_counted(design, args.max_width, design, progress); !done) return done;
  }
  return {};
}

}  // namespace kestrune::imaging::resize_image
