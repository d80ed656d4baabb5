#pragma once
// Answers that arrive already written as JSON text. A large list is written straight from its
// records (models::JsonWriter) and travels inside the answer as one opaque value; the text of
// the whole reply is put together only when a transport turns it into text.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "models/json_writer.hpp"

namespace kestrune::dispatch {

using json = nlohmann::ordered_json;

// A value standing for the JSON text in `bytes`, after models::kWrittenHeadroom bytes of room
// (`JsonWriter::start_written_list`), in which a transport wraps the text in its reply
// (`wrap_written`) without copying it.
json written_json(models::JsonWriter::Bytes bytes);

bool is_written_json(const json& value);

// The text a written value stands for; empty for any other value.
std::string_view written_text(const json& value);

// The JSON text of `value`, with every written value in it spliced in as its text. Bytes that
// are not UTF-8 are replaced, never failing.
std::string to_text(const json& value);

// Writes the text of `value` to `out`; a written answer goes out as it is, without a copy.
void print_text(std::ostream& out, const json& value);

// `value` with every written value read back into a tree, for callers that look inside.
json as_tree(json value);

// `before` + the written text + `after`, made in place in the written value's own bytes (its
// room in front holds `before`, at most models::kWrittenHeadroom bytes). The view lives as long as
// the value is not changed again.
std::string_view wrap_written(json& written, std::string_view before, std::string_view after);

// The value a call resolves with once its list went to the transport's block sink in full.
json streamed_json();
bool is_streamed_json(const json& value);

}  // namespace kestrune::dispatch
