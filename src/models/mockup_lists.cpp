/*
 * Turns the two mockup lists into compact JSON text through their codecs and field tables, and
 * back through `decode_json_text`.
 */
#include "models/mockup_lists.hpp"

#include "models/decode.hpp"
#include "models/field.hpp"

namespace kestrune::models {

std::string crop_list_text(const std::vector<CropList>& crop_list) {
  // Starting from an array makes an empty list dump as `[]`; a default json value would dump as
  // `null`.
  json list = json::array();
  for (const auto& box : crop_list) list.push_back(to_json(box));
  return list.dump();
}

std::string file_list_text(const std::vector<std::string>& file_list) {
  return json(file_list).dump();
}

kestrune::Result<std::vector<CropList>> read_crop_list(const std::string& text) {
  return decode_json_text<std::vector<CropList>>(text);
}

kestrune::Result<std::vector<std::string>> read_file_list(const std::string& text) {
  return decode_json_text<std::vector<std::string>>(text);
}

}  // namespace kestrune::models
