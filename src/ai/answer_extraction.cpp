// From a service's reply body to the JSON value the generator gives back. Reply texts come from
// outside, so every search here is a plain string search that runs in linear time.
#include <ostream>

#include "ai/chat.hpp"
#include "ai/metadata_generator.hpp"
#include "core/json_text.hpp"

namespace kestrune::ai::metadata_generator {
namespace {

constexpr std::string_view kFenceOpen = "```json\n";
constexpr std::string_view kFenceClose = "\n```";

// The program's bounded reader: a reply nested too deep to print or answer safely is not JSON
// here, and a repeated member keeps its last value.
json parsed_or_nothing(std::string_view text) {
  auto value = kestrune::parse_json(text, kestrune::RepeatedMembers::last_wins);
  return value ? std::move(*value) : json(json::value_t::discarded);
}

const json* member(const json* value, const char* key) {
  if (!value || !value->is_object()) return nullptr;
  auto found = value->find(key);
  return found == value->end() ? nullptr : &*found;
}

const json* first_element(const json* value) {
  if (!value || !value->is_array() || value->empty()) return nullptr;
  return &(*value)[0];
}

// Where the model's own text sits in each service's reply; "" when it is not there as text.
std::string answer_text(const json& reply, std::string_view llm) {
  const json* at = nullptr;
  if (llm == "claude") {
    at = member(first_element(member(&reply, "content")), "text");
  } else if (llm == "gemini") {
    auto* content = member(first_element(member(&reply, "candidates")), "content");
    at = member(first_element(member(content, "parts")), "text");
  } else {
    return chat::answer_text(reply);
  }
  return at && at->is_string() ? at->get<std::string>() : std::string();
}

std::string_view first_braced(std::string_view text) {
  auto open = text.find('{');
  if (open == std::string_view::npos) return {};
  auto close = text.find('}', open);
  if (close == std::string_view::npos) return {};
  return text.substr(open, close - open + 1);
}

std::optional<std::string_view> first_fenced(std::string_view text) {
  auto open = text.find(kFenceOpen);
  if (open == std::string_view::npos) return std::nullopt;
  auto start = open + kFenceOpen.size();
  auto close = text.find(kFenceClose, start);
  if (close == std::string_view::npos) return std::nullopt;
  return text.substr(start, close - start);
}

// A service that repeats the key in its reply (a refusal quoting it, say) does not get it printed.
std::string masked(std::string text, std::string_view key) {
  if (key.empty()) return text;
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 3))
    text.replace(at, key.size(), "***");
  return text;
}

}  // namespace

json extract_json(std::string_view text, std::string_view llm) {
  std::optional<std::string_view> found;
  if (llm == "claude") {
    auto braced = first_braced(text);
    if (!braced.empty()) found = braced;
  } else {
    found = first_fenced(text);
  }
  if (!found) return json::object();
  auto value = parsed_or_nothing(*found);
  return value.is_discarded() ? json::object() : value;
}

json read_reply(const std::string& body, std::string_view llm, std::ostream& out,
                std::string_view key) {
  auto reply = parsed_or_nothing(body);
  if (reply.is_discarded()) {
    out << "Error: \n" << std::flush;
    return json::object();
  }
  out << masked(reply.dump(-1, ' ', false, json::error_handler_t::replace), key) + "\n"
      << std::flush;
  auto text = answer_text(reply, llm);
  auto whole = parsed_or_nothing(text);
  if (!whole.is_discarded()) return whole;
  return extract_json(text, llm);
}

}  // namespace kestrune::ai::metadata_generator
