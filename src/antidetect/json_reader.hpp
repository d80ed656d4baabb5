#pragma once
// Reading the managers' JSON answers as fixed records: a listed member must be present with its
// listed JSON type, other members are ignored, and a member given twice makes the body
// unreadable. Error texts name the record that was expected, as in "struct ProfileItem".

#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "core/result.hpp"

namespace kestrune::antidetect::json_reader {

using json = nlohmann::ordered_json;

enum class Kind {
  text,
  boolean,
  integer,           // a whole number within the 32-bit signed range
  optional_text,     // may be absent or null
  optional_integer,  // may be absent or null
  array,
  any,  // present, of any type (null included); a nested record is checked on its own
};

struct Member {
  const char* key;
  Kind kind;
};

// The body as JSON, with repeated members kept aside so that `check_record` can refuse them.
kestrune::Result<json> parse(std::string_view body);

// Whether `value` is an object of the named record with every listed member as listed.
kestrune::Status check_record(const json& value, std::string_view record,
                              std::initializer_list<Member> members);

}  // namespace kestrune::antidetect::json_reader
