#pragma once
// The one reader of JSON text that comes from outside the program: command requests of every
// transport and the page's store file.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kestrune {

// Deeper text is refused before any level below this one is built, so no later walk over the
// value (copy, dump, decoding) can run out of stack.
inline constexpr size_t kMaxJsonDepth = 512;

// Prefix of the name a repeated object member is kept under (RepeatedMembers::mark).
inline constexpr std::string_view kRepeatedMemberMark = "\x01duplicate:";

enum class RepeatedMembers {
  // The first value keeps the name; every repeat is kept under kRepeatedMemberMark + name (later
  // repeats with a further suffix), so that decoding a record can refuse a field given twice
  // instead of silently taking one of the values.
  mark,
  // The last value replaces the earlier one in its place, as browsers read JSON.
  last_wins,
};

// Parses `text` in time linear in its length, repeated members included.
Result<nlohmann::ordered_json> parse_json(std::string_view text,
                                          RepeatedMembers repeats = RepeatedMembers::mark);

// The word `describe` uses for the kinds no JSON text yields (binary bytes, a discarded value):
// the managers' answers have them read as "map", decoded arguments and stored texts as "value".
enum class OtherKinds { map, value };

// A value as error texts show it: "string \"5\"", "integer `-1`", "floating point `5.0`",
// "boolean `true`", "null", "sequence", "map".
std::string describe(const nlohmann::ordered_json& value, OtherKinds others);

}  // namespace kestrune
