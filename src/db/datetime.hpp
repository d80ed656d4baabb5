#pragma once
// UTC date and time without a zone, held to the nanosecond, with the stored and JSON text forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::db {

struct DateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int32_t nanosecond = 0;

  auto operator<=>(const DateTime&) const = default;

  // "YYYY-MM-DD HH:MM:SS" plus ".fff", ".ffffff" or ".fffffffff" only for a non-zero fraction,
  // with the fewest of those digit counts that hold it exactly.
  std::string stored() const { return format(' '); }
  // The same with a "T" between date and time.
  std::string json() const { return format('T'); }

  // The text of `stored()` (separator ' ') or `json()` ('T') into `out`, which has room for
  // kMaxTextBytes; its length.
  size_t format_to(char* out, char separator) const;
  static constexpr size_t kMaxTextBytes = 32;

  static DateTime now_utc();
  // Accepts the stored form and its variants: a blank or "T" separator, minutes only, an optional
  // fraction, then optionally "Z" or a "+HH:MM"/"-HH:MM" offset, which is ignored; failing those,
  // a plain number is a Julian day number.
  static std::optional<DateTime> parse(std::string_view text);

 private:
  std::string format(char separator) const;
};

}  // namespace kestrune::db
