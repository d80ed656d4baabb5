/*
 * Renders a product's design onto a mockup's template photos and records every saved image through
 * the product images service. Boxes and photo files are two lists paired by position; for each
 * enabled box a fresh copy of its photo is drawn on, written as PNG into a new run folder and then
 * entered as a row. The design is decoded at most once per call, while decoded photos live in a
 * TemplatePhotos cache that can outlast the call and serve the next product. The first box that
 * fails ends the call.
 */
#include "imaging/mockup.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

#include "core/console.hpp"
#include "core/text.hpp"
#include "imaging/image_core.hpp"
#include "imaging/mockup_compose.hpp"
#include "models/mockup_lists.hpp"
#include "services/product_images_service.hpp"

namespace kestrune::imaging::mockup {
namespace {

namespace fs = std::filesystem;
using kestrune::Result;
using models::CropList;

// Whole lines at once, so lines of runs on other workers do not cut into them.
void print_out(const std::string& line) {
  kestrune::print_line(line);
}
void print_err(const std::string& line) {
  kestrune::print_error_line(line);
}

// An unreadable list costs only an error line and counts as empty, so the caller goes on with no
// boxes or no photos.
template <class T>
std::vector<T> read_or_empty(const Result<std::vector<T>>& list) {
  if (list) return list.value();
  print_err("Error deserializing: " + list.error());
  return {};
}

// The title as one folder name: a separator or NUL could only lead out of the output folder.
std::string folder_name(const std::string& title) {
  // A title of " Cup 1/2 " gives "Cup 1_2".
  std::string name = kestrune::trim_white_space(title);
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  return name;
}

// An error while looking counts as absent, as does a dangling link; the mkdir that follows then
// has the last word.
bool something_at(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Takes "{output}/{name}", else the first free "{output}/{name} ({k})". The last component is made
// without tolerating an existing folder, so two runs racing for one name end in two folders.
Result<fs::path> make_run_folder(const std::string& output_folder, const std::string& name) {
  // Without an output folder the run folder would land at the file system root.
  if (output_folder.empty()) {
    return kestrune::fail("Error creating folder: Error creating directory: no output folder");
  }
  const std::string base = output_folder + "/" + name;
  std::error_code ec;
  fs::create_directories(fs::path(output_folder), ec);
  if (ec) return kestrune::fail("Error creating folder: Error creating directory: " + ec.message());
  // With "Mug" and "Mug (1)" taken, k reaches 2 and "Mug (2)" is made.
  for (uint64_t k = 0;; ++k) {
    fs::path candidate = k == 0 ? fs::path(base) : fs::path(base + " (" + std::to_string(k) + ")");
    if (something_at(candidate)) continue;
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    // EEXIST means the name was taken after the check above, so the next number is tried. Other
    // errors would recur for every k and must end the loop.
    if (errno != EEXIST) {
      return kestrune::fail("Error creating folder: Error creating directory: " +
                            std::generic_category().message(errno));
    }
  }
}

// The design is read at the first box that needs it and kept for the later boxes.
class DesignOnce {
 public:
  explicit DesignOnce(std::string link) : link_(std::move(link)) {}
  Result<const image_core::Pixels*> get() {
    // A failed decode is kept as well, so the file is not read again. The pointer handed out stays
    // good as long as this object lives, since the value is set once.
    if (!decoded_) decoded_.emplace(image_core::decode(link_));
    if (!*decoded_) return kestrune::fail("Failed to open design_image: " + decoded_->error());
    return &decoded_->value();
  }

 private:
  std::string link_;
  std::optional<Result<image_core::Pixels>> decoded_;
};

// Composes one box onto its template photo and saves it; the failure is the box's message.
kestrune::Status render_box(image_core::Pixels& canvas, DesignOnce& design, const CropList& box,
                            const fs::path& output) {
  // Fetched before the canvas is touched, so an unreadable design leaves no output file. Composing
  // then alters the canvas in place, which is why it must be the caller's own copy.
  auto pixels = design.get();
  if (!pixels) return std::move(pixels).take_error();
  print_out("Processing with angle: " + std::to_string(box.angle));
  if (auto composed = compose_box(canvas, **pixels, box); !composed) return composed;
  if (auto saved = image_core::write_png(output, canvas); !saved) {
    return kestrune::fail("Failed to save output image: " + saved.error());
  }
  return {};
}

// `room` must already hold as many bytes as `pixels`, as allocate_like gives for the same width
// and height.
image_core::Pixels copy_of(const image_core::Pixels& pixels, image_core::Pixels&& room) {
  std::memcpy(room.data.get(), pixels.data.get(), pixels.byte_count());
  return std::move(room);
}

}  // namespace

bool TemplatePhotos::FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// Answers pixels the caller may draw on, never the kept ones. The file is examined before it is
// decoded: if it changes in between, the older identity is stored and the next call decodes
// afresh.
Result<image_core::Pixels> TemplatePhotos::canvas(const std::string& path) {
  struct stat st {};
  // When stat fails the identity is meaningless, so the cache is neither searched nor filled, and
  // decode decides the outcome.
  const bool known = ::stat(path.c_str(), &st) == 0;
  const FileIdentity identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  if (auto found = kept_.find(path); known && found != kept_.end()) {
    if (found->second.identity == identity) {
      found->second.last_use = ++uses_;
      const auto& pixels = found->second.pixels;
      auto room = image_core::allocate_like(pixels, pixels.width, pixels.height);
      if (!room) return room;
      return copy_of(pixels, std::move(room).value());
    }
    // The file changed since it was kept. Its bytes leave the total along with the entry, so that
    // keep can add the new copy without counting the path twice.
    bytes_ -= found->second.pixels.byte_count();
    kept_.erase(found);
  }
  auto decoded = image_core::decode(path);
  // Done before keeping, so a later hit skips this step along with the decode.
  if (decoded) decoded = in_colour(std::move(decoded).value());
  if (decoded && known) keep(path, identity, *decoded);
  return decoded;
}

void TemplatePhotos::keep(const std::string& path, const FileIdentity& identity,
                          const image_core::Pixels& pixels) {
  const size_t size = pixels.byte_count();
  // A photo larger than the whole budget would push out all others and still not fit.
  if (size > budget_) return;
  // Drops the least recently used photos until the new one fits: with a budget of 100, 90 held and
  // 30 to add, dropping one of 40 leaves 50, and 80 fits.
  while (bytes_ + size > budget_ && !kept_.empty()) {
    auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    bytes_ -= oldest->second.pixels.byte_count();
    kept_.erase(oldest);
  }
  auto room = image_core::allocate_like(pixels, pixels.width, pixels.height);
  if (!room) return;  // not kept: the next render decodes the photo again
  kept_[path] = Kept{identity, copy_of(pixels, std::move(room).value()), ++uses_};
  bytes_ += size;
}

// Uses a cache for this call alone, which still spares decoding when several boxes share a photo.
Result<std::string> create_mockup_for_product(db::Connection& c, const models::Product& product,
                                              const models::Mockup& mockup,
                                              const std::string& output_folder) {
  TemplatePhotos photos;
  return create_mockup_for_product(c, product, mockup, output_folder, photos);
}

Result<std::string> create_mockup_for_product(db::Connection& c, const models::Product& product,
                                              const models::Mockup& mockup,
                                              const std::string& output_folder,
                                              TemplatePhotos& photos) {
  // A missing link is answered as a message, not as an error, and before any folder is made.
  if (!product.link || product.link->empty()) {
    print_err("Design link is empty");
    return std::string("Design link is empty.");
  }
  const std::string& link = *product.link;
  auto boxes = read_or_empty(models::read_crop_list(mockup.crop_coordinates));
  auto files = read_or_empty(models::read_file_list(mockup.mockup_files));
  if (!product.title) return kestrune::fail("Error creating folder: the product has no title");
  auto folder = make_run_folder(output_folder, folder_name(*product.title));
  if (!folder) return std::move(folder).take_error();

  print_out("len '" + std::to_string(boxes.size()) + "'.");
  DesignOnce design(link);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const CropList& box = boxes[i];
    if (!box.enable) {
      print_out("crop.enable == false");
      continue;
    }
    // Numbered by the box's place in the list, so with the second of three boxes disabled the
    // files are 1.png and 3.png.
    std::string output = (folder->string() + "/") + std::to_string(i + 1) + ".png";
    // Boxes beyond the last photo are left out, and the call still succeeds.
    if (i >= files.size()) break;
    print_out(files[i]);
    print_out(std::to_string(i));
    auto canvas = photos.canvas(files[i]);
    if (!canvas) return kestrune::fail("Failed to open image 1: " + canvas.error());
    if (auto rendered = render_box(*canvas, design, box, output); !rendered) {
      print_out("Mockup image__ error: '" + rendered.error() + "'.");
      // Images and rows of earlier boxes are not undone here.
      return kestrune::fail("Error creating mockup image: " + rendered.error());
    }
    print_out("Mockup image created successfully at '" + output + "'");
    print_out("Mockup image created successfully at '" + output + "'.");
    // The row is made only after the file is saved, so it does not name an image that was never
    // written.
    models::NewImage row{product.id, output, false};
    if (auto added = services::product_images_service::create(c, row); !added) {
      return kestrune::fail("Error saving mockup image row: " + added.error());
    }
  }
  print_out("Design link: '" + link + "'.");
  print_out("Mockup file: '" + mockup.crop_coordinates + "'.");
  return std::string("Mockup created successfully.");
}

}  // namespace kestrune::imaging::mockup
