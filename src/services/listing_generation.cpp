/*
 * Asks the metadata generator for one product's listing texts and reads values out of its JSON
 * answer. The request is built from a stored prompt, the product and the settings row. The readers
 * tolerate absent keys and unexpected types by giving empty values, so an odd answer does not
 * raise an error.
 */
#include "services/listing_generation.hpp"

#include <iostream>

#include "core/console.hpp"
#include "core/text.hpp"
#include "models/args/ai.hpp"
#include "services/ai_prompts_service.hpp"
#include "services/query_products_service.hpp"
#include "services/settings_service.hpp"

namespace kestrune::services::listing_generation {
namespace {

constexpr const char* kSettingsFailure = "Error reading settings: ";

}  // namespace

void print_line(std::string line) {
  kestrune::print_line(line);
}

// The pointer refers into `answer`, so it is valid only while that object lives unchanged.
const json* answer_value(const json& answer, const char* key) {
  if (!answer.is_object()) return nullptr;
  auto found = answer.find(key);
  return found == answer.end() ? nullptr : &*found;
}

std::string text_from_value(const json* value) {
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::vector<std::string> tags_from_value(const json* value) {
  std::vector<std::string> tags;
  if (value && value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    size_t start = 0;
    for (;;) {
      size_t comma = text.find(',', start);
      // After the last comma the count is huge and substr clamps it to the end. "a, b,,c" gives
      // "a", "b", "" and "c"; an empty string gives one empty tag.
      tags.push_back(
          kestrune::trim_white_space(std::string_view(text).substr(start, comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else if (value && value->is_array()) {
    for (const auto& item : *value)
      if (item.is_string()) tags.push_back(item.get<std::string>());
  }
  return tags;
}

kestrune::Result<std::optional<json>> ask_generator(db::Connection& c, int32_t product_id,
                                                    int32_t prompt_id) {
  auto prompt = ai_prompts_service::get_detail(c, {.prompt_id = prompt_id});
  // A failed read is treated like a missing row, here and for the product: an empty answer, not an
  // error.
  if (!prompt || !*prompt) {
    print_line("Cannot find AI prompt");
    return std::optional<json>{};
  }
  auto product = query_products_service::get_detail(c, product_id);
  if (!product || !*product) {
    print_line("Cannot find product");
    return std::optional<json>{};
  }
  auto setting = settings_service::get_detail(c);
  if (!setting) return kestrune::fail(kSettingsFailure + setting.error());
  if (!*setting) return kestrune::fail(kSettingsFailure + std::string("there is no settings row"));
  ai::metadata_generator::MetadataGenerator generator{
      std::move(**prompt), (*product)->title.value_or(""), (*product)->description.value_or(""),
      std::move(**setting)};
  return std::optional<json>(generator.execute());
}

void print_answer(const json& answer) {
  // Invalid UTF-8 is replaced, because dump would otherwise throw on it.
  print_line(answer.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace kestrune::services::listing_generation
