#pragma once
// The one place that talks to a language-model service: a stored prompt, a design title and the
// settings row's keys become one request to the service the prompt names, and its reply becomes
// a JSON value.

#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "models/models.hpp"

namespace kestrune::ai::metadata_generator {

using json = nlohmann::ordered_json;

struct MetadataGenerator {
  models::AiPrompt ai_prompt;
  std::string design_title;
  // Kept for the callers (a product's description, a prompt test's note); never sent.
  std::string design_description;
  models::Setting setting;

  // Asks the service named by the prompt's `llm` at its configured address and waits for the
  // reply. Never fails: every failure is a line on standard output and the empty object.
  json execute() const;

  // The same exchange with `base` (scheme, host and port) in place of the service's address,
  // its lines written to `out`.
  json call_ai(const std::string& base, std::ostream& out) const;
};

// Reads the JSON value out of a service's reply body: the answer text at the provider's place
// in the reply, parsed whole, else dug out by `extract_json`. The reply is printed on one line
// of `out`, with `key` masked wherever it appears; a body that is not JSON prints "Error: " and
// gives the empty object.
json read_reply(const std::string& body, std::string_view llm, std::ostream& out,
                std::string_view key = {});

// The JSON inside an answer text that is not JSON as a whole. For "claude": the text from the
// first "{" to the first "}" after it. For every other service: the text after the first
// "```json" and line feed, up to the next line feed followed by "```". The empty object when
// there is no such text or it does not parse.
json extract_json(std::string_view text, std::string_view llm);

}  // namespace kestrune::ai::metadata_generator
