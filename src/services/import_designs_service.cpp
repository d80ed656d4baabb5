#include "services/import_designs_service.hpp"

#include <iostream>
#include <string_view>

#include "services/catalogue_import.hpp"
#include "services/query_import_processes_service.hpp"

namespace services::import_designs_service {
namespace {

constexpr std::pair<std::string_view, std::string_view> kColorNames[] = {
    {"white", "#FFFFFF"},        {"light blue", "#ADD8E6"},
    {"classic pink", "#FFC0CB"}, {"charcoal grey", "#36454F"},
    {"black", "#000000"},        {"chocolate", "#7B3F00"},
    {"j navy", "#1D2951"},       {"athletic heather", "#A9A9A9"},
    {"sports grey", "#BEBEBE"},  {"green", "#008000"},
    {"purple", "#800080"},       {"ash", "#B2BEB5"},
    {"gray", "#808080"},         {"brown", "#964B00"},
};

// Length in bytes of the Unicode white space character starting at `at`, or 0.
size_t white_space_at(std::string_view s, size_t at) {
  auto c = static_cast<unsigned char>(s[at]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto starts = [&](std::string_view seq) { return s.substr(at, seq.size()) == seq; };
  if (starts("\xC2\x85") || starts("\xC2\xA0")) return 2;
  if (starts("\xE1\x9A\x80") || starts("\xE2\x80\xA8") || starts("\xE2\x80\xA9") ||
      starts("\xE2\x80\xAF") || starts("\xE2\x81\x9F") || starts("\xE3\x80\x80")) {
    return 3;
  }
  if (s.substr(at, 2) == "\xE2\x80" && at + 2 < s.size()) {
    auto last = static_cast<unsigned char>(s[at + 2]);
    if (last >= 0x80 && last <= 0x8A) return 3;  // U+2000 to U+200A
  }
  return 0;
}

std::string trim_white_space(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t n = white_space_at(s, begin);
    if (n == 0) break;
    begin += n;
  }
  size_t end = s.size();
  // Trailing white space: step back over whole characters.
  for (bool trimmed = true; trimmed && end > begin;) {
    trimmed = false;
    for (size_t len = 1; len <= 3 && len <= end - begin; ++len) {
      if (white_space_at(s, end - len) == len) {
        end -= len;
        trimmed = true;
        break;
      }
    }
  }
  return std::string(s.substr(begin, end - begin));
}

// Lower case as far as it can matter for the names above: ASCII letters, and the Kelvin sign,
// whose lower case is the ASCII "k".
std::string to_lower(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 3, "\xE2\x84\xAA") == 0) {
      out += 'k';
      i += 2;
    } else {
      char c = s[i];
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return out;
}

}  // namespace

std::string normalize_color(const std::string& color) {
  if (color.size() == 7 && color[0] == '#') return color;
  std::string name = to_lower(trim_white_space(color));
  for (const auto& [key, hex] : kColorNames) {
    if (name == key) return std::string(hex);
  }
  return "#000000";
}

kestrune::Result<int32_t> call(const std::string& import_name, const std::string& import_path,
                               const std::vector<models::DesignFiles>& design_params,
                               std::optional<int32_t> import_process_id) {
  catalogue_import::Batch batch{std::nullopt, import_name, import_path, "design", {}};
  if (import_process_id && *import_process_id != 0) {
    auto existing = query_import_processes_service::get_detail(*import_process_id);
    if (!existing || !*existing) {
      std::string text = "Error when import product from folder: import process " +
                         std::to_string(*import_process_id) +
                         (existing ? " does not exist" : " could not be read: " + existing.error());
      std::cout << text << std::endl;
      return kestrune::fail(std::move(text));
    }
    batch.existing_process_id = (*existing)->id;
  }
  batch.candidates.reserve(design_params.size());
  for (const auto& d : design_params) {
    batch.candidates.push_back({d.title, d.images, normalize_color(d.color)});
  }
  return catalogue_import::store(batch);
}

}  // namespace services::import_designs_service
