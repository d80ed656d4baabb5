/*
 * Reads the two column types whose stored value may not convert, turning a bad cell into an error
 * result.
 */
#include "models/field.hpp"

#include <limits>

namespace kestrune::models {

kestrune::Result<int32_t> Codec<int32_t>::read(const db::Statement& s, int column) {
  int64_t v = s.column_int64(column);
  // Checked while still 64 bits wide: 2147483648 is refused here, while the cast below would wrap
  // it.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    return kestrune::Error{"Integer out of range for a 32-bit column: " + std::to_string(v)};
  }
  return static_cast<int32_t>(v);
}

kestrune::Result<db::DateTime> Codec<db::DateTime>::read(const db::Statement& s, int column) {
  auto text = s.column_text_view(column);
  auto parsed = db::DateTime::parse(text);
  if (!parsed) return kestrune::Error{"Invalid date and time: " + std::string(text)};
  return *parsed;
}

}  // namespace kestrune::models
