/*
 * Turns design parameters into a catalogue_import batch and has it stored. Colours are normalised
 * while the batch is built, and a given import process is looked up before that, so an unknown one
 * stops the import before anything is written.
 */
#include "services/import_designs_service.hpp"

#include <iostream>
#include <string_view>

#include "core/console.hpp"
#include "core/text.hpp"
#include "models/args/design_import.hpp"
#include "services/catalogue_import.hpp"
#include "services/query_import_processes_service.hpp"

namespace kestrune::services::import_designs_service {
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

// Lower case as far as it can matter for the names above: ASCII letters, and the Kelvin sign,
// whose lower case is the ASCII "k".
std::string to_lower(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The sign takes three bytes in UTF-8; the extra step of two and the loop's own increment pass
    // over them all.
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
  // Only length and first byte are checked, so "#ffffff" is returned in its own case, while "#FFF"
  // has 4 bytes and ends as "#000000".
  if (color.size() == 7 && color[0] == '#') return color;
  // The table keys are lower case, so " Light Blue " becomes "light blue" and gives "#ADD8E6".
  std::string name = to_lower(kestrune::trim_white_space(color));
  for (const auto& [key, hex] : kColorNames) {
    if (name == key) return std::string(hex);
  }
  return "#000000";
}

kestrune::Result<int32_t> import_designs(db::Connection& c, const models::ImportDesignsArgs& args) {
  catalogue_import::Batch batch{std::nullopt, args.import_name, args.import_path, "design", {}};
  if (args.import_process_id && *args.import_process_id != 0) {
    auto existing = query_import_processes_service::get_detail(c, *args.import_process_id);
    // A failed read and a missing process both stop the import; the message below tells them
    // apart.
    if (!existing || !*existing) {
      std::string text = "Error when import product from folder: import process " +
                         std::to_string(*args.import_process_id) +
                         (existing ? " does not exist" : " could not be read: " + existing.error());
      kestrune::print_line(text);
      return kestrune::fail(std::move(text));
    }
    batch.existing_process_id = (*existing)->id;
  }
  batch.candidates.reserve(args.design_params.size());
  for (const auto& d : args.design_params) {
    batch.candidates.push_back({d.title, d.images, normalize_color(d.color)});
  }
  return catalogue_import::store(c, batch);
}

}  // namespace kestrune::services::import_designs_service
