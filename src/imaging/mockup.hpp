#pragma once
// The mockup renderer: one product's design pasted onto the photos of one template, each result
// saved as "{n}.png" in a new folder named after the product and added to its images.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "imaging/image_core.hpp"
#include "models/models.hpp"

namespace kestrune::imaging::mockup {

// Template photos decoded once and kept for a batch of renders: every product of a batch is
// usually drawn on the same few photos. Each render gets a copy to draw on. A photo whose file
// has changed since (another inode, size or modification time) is decoded again; the least
// recently used photos are dropped once the kept pixels pass a memory budget.
class TemplatePhotos {
 public:
  explicit TemplatePhotos(size_t budget_bytes = size_t{768} << 20) : budget_(budget_bytes) {}

  // A copy of the decoded photo at `path`, a photo without colour turned into colour (see
  // `in_colour`), or the decoder's error text.
  kestrune::Result<image_core::Pixels> canvas(const std::string& path);

 private:
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileIdentity& other) const;
  };
  struct Kept {
    FileIdentity identity;
    image_core::Pixels pixels;
    uint64_t last_use = 0;
  };

  void keep(const std::string& path, const FileIdentity& identity,
            const image_core::Pixels& pixels);

  std::map<std::string, Kept> kept_;
  size_t budget_;
  size_t bytes_ = 0;
  uint64_t uses_ = 0;
};

// "Mockup created successfully." once the boxes are gone through, or "Design link is empty."
// when there is nothing to paste; otherwise the error text of the step that stopped the run.
// Files and rows written before a failure stay.
kestrune::Result<std::string> create_mockup_for_product(db::Connection& c,
                                                        const models::Product& product,
                                                        const models::Mockup& mockup,
                                                        const std::string& output_folder);
// The same, taking the template photos from `photos`, which a batch keeps from one product to
// the next.
kestrune::Result<std::string> create_mockup_for_product(db::Connection& c,
                                                        const models::Product& product,
                                                        const models::Mockup& mockup,
                                                        const std::string& output_folder,
                                                        TemplatePhotos& photos);

}  // namespace kestrune::imaging::mockup
