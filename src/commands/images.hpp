#pragma once
// Image work: resizing, duplicates, watermarks, colours: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/inputs.hpp"
#include "models/models.hpp"

namespace commands::images {

kestrune::Status start_resize_images(std::string input_folder, std::string output_folder,
                                     uint32_t max_width);
kestrune::Status start_resize_images_by_import_process_id(db::Connection& c,
                                                          int32_t import_process_id,
                                                          uint32_t max_width);
kestrune::Status start_resize_images_by_local_link(std::string local_link);
kestrune::Status remove_duplicate_files(std::string input_folder);
void remove_watermark_for_product(db::Connection& c, int32_t product_id);
void remove_watermark_for_products(db::Connection& c, std::vector<int32_t> product_ids);
kestrune::Status extract_dominant_color(std::string image_path);

}  // namespace commands::images
