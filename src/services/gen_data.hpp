#pragma once
// Generated listing texts leave the back end only as JSON, so their lists of texts need a JSON
// form and nothing else: they are never bound to a statement or read from a row.

#include <string>
#include <vector>

#include "models/field.hpp"

namespace models {

template <>
struct Codec<std::vector<std::string>> {
  static json to_json(const std::vector<std::string>& v) { return v; }
};

}  // namespace models
