#pragma once
// One product's listing texts written by the service a stored prompt names, shared by the
// listing-text services: each gives only its record's placeholders and whether the answer is
// traced. The record's own field table says which answer keys are read and which are tag lists.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ai/metadata_generator.hpp"
#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/field.hpp"

namespace kestrune::services::listing_generation {

using json = ai::metadata_generator::json;

template <class Gen>
struct Member {
  // Answered as they are when the prompt or the product cannot be found.
  Gen placeholder;
  // The whole answer is printed on one line before it is read.
  bool prints_answer = false;
};

// The answer key's value, or nothing when the answer is not an object or lacks the key.
const json* answer_value(const json& answer, const char* key);

// A string is taken exactly; anything else is the empty text.
std::string text_from_value(const json* value);

// A string is split at every comma, each piece trimmed of white space, empty pieces kept; an
// array gives its strings untouched; anything else the empty list.
std::vector<std::string> tags_from_value(const json* value);

// The generator's answer for the product, or nothing when the prompt or the product cannot be
// found (each announced on a line of its own, and nothing is sent). The settings row is needed
// for the keys: without it the generation fails before any request.
kestrune::Result<std::optional<json>> ask_generator(db::Connection& c, int32_t product_id,
                                                    int32_t prompt_id);

// One line on standard output in one write, so that lines of generations running side by side
// do not interleave.
void print_line(std::string line);

void print_answer(const json& answer);

template <class Gen>
struct Generation {
  Gen record;
  // What the generator answered; nothing when it never ran and the record holds placeholders.
  std::optional<json> answer;

  // The service really wrote something: at least one of the record's keys holds a string (a tag
  // list also an array). A failed exchange answers the empty object and has none.
  bool has_listing_text() const {
    if (!answer) return false;
    bool found = false;
    models::for_each_field<Gen>([&](const auto& field) {
      const json* value = answer_value(*answer, field.name);
      if (!value) return;
      using T = typename std::decay_t<decltype(field)>::type;
      found = found || value->is_string() || (!std::is_same_v<T, std::string> && value->is_array());
    });
    return found;
  }
};

template <class Gen>
Gen record_from_answer(const json& answer) {
  Gen record{};
  models::for_each_field<Gen>([&](const auto& field) {
    using T = typename std::decay_t<decltype(field)>::type;
    const json* value = answer_value(answer, field.name);
    if constexpr (std::is_same_v<T, std::string>) {
      record.*(field.member) = text_from_value(value);
    } else {
      record.*(field.member) = tags_from_value(value);
    }
  });
  return record;
}

template <class Gen>
kestrune::Result<Generation<Gen>> generate(db::Connection& c, const Member<Gen>& member,
                                           int32_t product_id, int32_t prompt_id) {
  auto answer = ask_generator(c, product_id, prompt_id);
  if (!answer) return std::move(answer).take_error();
  if (!*answer) return Generation<Gen>{member.placeholder, std::nullopt};
  if (member.prints_answer) print_answer(**answer);
  Gen record = record_from_answer<Gen>(**answer);
  return Generation<Gen>{std::move(record), std::move(*answer)};
}

// The record alone, as the interface is answered.
template <class Gen>
kestrune::Result<Gen> generate_record(db::Connection& c, const Member<Gen>& member,
                                      int32_t product_id, int32_t prompt_id) {
  auto generation = generate(c, member, product_id, prompt_id);
  if (!generation) return std::move(generation).take_error();
  return std::move(generation->record);
}

}  // namespace kestrune::services::listing_generation
