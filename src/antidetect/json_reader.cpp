#include "antidetect/json_reader.hpp"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "core/json_text.hpp"

namespace kestrune::antidetect::json_reader {
namespace {

kestrune::Error wrong_type(const json& v, std::string_view expected) {
  return kestrune::fail("invalid type: " + kestrune::describe(v, kestrune::OtherKinds::map) +
                        ", expected " + std::string(expected));
}

bool fits_int32(const json& v) {
  if (v.is_number_unsigned())
    return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  auto i = v.get<int64_t>();
  return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

kestrune::Status check_integer(const json& v) {
  if (!v.is_number_integer()) return wrong_type(v, "i32");
  if (!fits_int32(v))
    return kestrune::fail("invalid value: " + kestrune::describe(v, kestrune::OtherKinds::map) +
                          ", expected i32");
  return {};
}

kestrune::Status check_member(const json& v, Kind kind) {
  switch (kind) {
    case Kind::text:
      return v.is_string() ? kestrune::Status{} : wrong_type(v, "a string");
    case Kind::boolean:
      return v.is_boolean() ? kestrune::Status{} : wrong_type(v, "a boolean");
    case Kind::integer:
      return check_integer(v);
    case Kind::optional_text:
      return v.is_null() || v.is_string() ? kestrune::Status{} : wrong_type(v, "a string");
    case Kind::optional_integer:
      return v.is_null() ? kestrune::Status{} : check_integer(v);
    case Kind::array:
      return v.is_array() ? kestrune::Status{} : wrong_type(v, "a sequence");
    case Kind::any:
      return {};
  }
  return {};
}

bool may_be_absent(Kind kind) {
  return kind == Kind::optional_text || kind == Kind::optional_integer;
}

}  // namespace

kestrune::Result<json> parse(std::string_view body) {
  return kestrune::parse_json(body, kestrune::RepeatedMembers::mark);
}

kestrune::Status check_record(const json& value, std::string_view record,
                              std::initializer_list<Member> members) {
  if (!value.is_object()) return wrong_type(value, "struct " + std::string(record));
  for (const auto& [key, unused] : value.items()) {
    if (key.starts_with(kestrune::kRepeatedMemberMark))
      return kestrune::fail("duplicate field `" + key.substr(kestrune::kRepeatedMemberMark.size()) +
                            "`");
  }
  for (const auto& [key, kind] : members) {
    auto it = value.find(key);
    if (it == value.end()) {
      if (may_be_absent(kind)) continue;
      return kestrune::fail(std::string("missing field `") + key + "`");
    }
    if (auto checked = check_member(*it, kind); !checked) return checked;
  }
  return {};
}

}  // namespace kestrune::antidetect::json_reader
