#pragma once
// The two lists a `mockups` row keeps as compact JSON texts: the paste boxes and the template
// photo paths. Written when a template is saved, read back when mockups are rendered.

#include <string>
#include <vector>

#include "core/result.hpp"
#include "models/inputs.hpp"

namespace kestrune::models {

// `[{"enable":true,"x":1,...},...]`: no blanks, keys in field order.
std::string crop_list_text(const std::vector<CropList>& crop_list);
// `["/a.png",...]`
std::string file_list_text(const std::vector<std::string>& file_list);

// The two stored lists read back; the error is the JSON reader's or decoder's description.
kestrune::Result<std::vector<CropList>> read_crop_list(const std::string& text);
kestrune::Result<std::vector<std::string>> read_file_list(const std::string& text);

}  // namespace kestrune::models
