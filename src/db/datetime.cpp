/*
 * Converts timestamps to text and back, and works out calendar dates from a count of days since
 * 1970-01-01. Reading tries the calendar form first and falls back to a Julian day number. The
 * current time and the Julian path share one conversion from a day count plus the nanoseconds of
 * that day. Writing fills a caller's buffer, and the string form wraps that.
 */
#include "db/datetime.hpp"

#include <charconv>
#include <chrono>
#include <cmath>

namespace kestrune::db {
namespace {

bool is_leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` digits at `pos`.
bool read_digits(std::string_view s, size_t& pos, size_t count, int& out) {
  if (pos + count > s.size()) return false;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // A failed read leaves `pos` and `out` as they were, since both are set only after the last
  // digit has passed.
  out = value;
  pos += count;
  return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// Counts from 1 March of year 0 in 400-year eras of 146097 days, so that a leap day is the last
// day of its counted year. Day 0 becomes 719468: era 4, day 135080 of it, year 369 of the era, day
// 306 of the March year, which comes out as 1970-01-01.
void civil_from_days(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Rounds down for negative days too, so that `doe` stays within 0 to 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a March year that began in the calendar year before, hence the
  // added one.
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Needs `nanos_of_day` from zero to just under one day; moments before 1970 are told by a negative
// `days` alone.
DateTime from_unix_nanos(int64_t days, int64_t nanos_of_day) {
  DateTime t;
  civil_from_days(days, t.year, t.month, t.day);
  int64_t secs = nanos_of_day / 1'000'000'000;
  t.nanosecond = static_cast<int32_t>(nanos_of_day % 1'000'000'000);
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  return t;
}

std::optional<DateTime> parse_julian_day(std::string_view text) {
  double jd = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), jd);
  // The number must take up the whole text, so "2024-13" is refused rather than read as 2024.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(jd)) {
    return std::nullopt;
  }
  // Julian day 2440587.5 is 1970-01-01 00:00:00; like SQLite, keep millisecond precision.
  double ms = std::round((jd - 2440587.5) * 86'400'000.0);
  // Bounds the value before the cast, which is undefined for a double that int64_t cannot hold.
  if (std::fabs(ms) > 3e17) return std::nullopt;
  auto total_ms = static_cast<int64_t>(ms);
  // Rounds towards the earlier day: -1 ms gives day -1 and 86399999 ms, which is 1969-12-31
  // 23:59:59.999.
  int64_t days = total_ms >= 0 ? total_ms / 86'400'000 : -((-total_ms + 86'399'999) / 86'400'000);
  int64_t ms_of_day = total_ms - days * 86'400'000;
  DateTime t = from_unix_nanos(days, ms_of_day * 1'000'000);
  if (t.year < 0 || t.year > 9999) return std::nullopt;
  return t;
}

}  // namespace

namespace {

// Writes `value` as exactly `digits` decimal digits, leading zeros included.
char* put_digits(char* out, int value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + digits;
}

}  // namespace

size_t DateTime::format_to(char* out, char separator) const {
  char* p = put_digits(out, year, 4);
  *p++ = '-';
  p = put_digits(p, month, 2);
  *p++ = '-';
  p = put_digits(p, day, 2);
  *p++ = separator;
  p = put_digits(p, hour, 2);
  *p++ = ':';
  p = put_digits(p, minute, 2);
  *p++ = ':';
  p = put_digits(p, second, 2);
  if (nanosecond != 0) {
    *p++ = '.';
    // 120000000 is written as .120 and 1500000 as .001500: the division drops zeros on the right,
    // and the fixed width restores those on the left.
    if (nanosecond % 1'000'000 == 0) {
      p = put_digits(p, nanosecond / 1'000'000, 3);
    } else if (nanosecond % 1'000 == 0) {
      p = put_digits(p, nanosecond / 1'000, 6);
    } else {
      p = put_digits(p, nanosecond, 9);
    }
  }
  return static_cast<size_t>(p - out);
}

std::string DateTime::format(char separator) const {
  char buffer[kMaxTextBytes];
  return std::string(buffer, format_to(buffer, separator));
}

DateTime DateTime::now_utc() {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  // The clock's own resolution is reported, as a stored time normally carries microseconds.
  int64_t us = ns / 1000;
  int64_t days = us / 86'400'000'000;
  return from_unix_nanos(days, (us - days * 86'400'000'000) * 1000);
}

std::optional<DateTime> DateTime::parse(std::string_view s) {
  DateTime t;
  size_t pos = 0;
  bool calendar = read_digits(s, pos, 4, t.year) && expect(s, pos, '-') &&
                  read_digits(s, pos, 2, t.month) && expect(s, pos, '-') &&
                  read_digits(s, pos, 2, t.day);
  // `pos` may have moved by now, but the Julian reader starts again from the whole text.
  if (!calendar) return parse_julian_day(s);
  if (pos >= s.size() || (s[pos] != ' ' && s[pos] != 'T')) return std::nullopt;
  ++pos;
  if (!read_digits(s, pos, 2, t.hour) || !expect(s, pos, ':') ||
      !read_digits(s, pos, 2, t.minute)) {
    return std::nullopt;
  }
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!read_digits(s, pos, 2, t.second)) return std::nullopt;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      size_t digits = 0;
      int32_t nanos = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Digits past the ninth are checked and skipped, not rounded, which keeps the value within
        // int32_t.
        if (digits < 9) nanos = nanos * 10 + (s[pos] - '0');
        ++digits;
        ++pos;
      }
      if (digits == 0) return std::nullopt;
      // Scales to nanoseconds: ".5" gives 5, then eight multiplications make 500000000.
      for (size_t i = digits; i < 9; ++i) nanos *= 10;
      t.nanosecond = nanos;
    }
  }
  if (pos < s.size()) {
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
      pos = s.size();
    } else if (s[pos] == '+' || s[pos] == '-') {
      ++pos;
      int oh = 0;
      int om = 0;
      if (!read_digits(s, pos, 2, oh) || !expect(s, pos, ':') || !read_digits(s, pos, 2, om) ||
          pos != s.size() || oh > 23 || om > 59) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  // The month is tested before `days_in_month` uses it as an array index.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return t;
}

}  // namespace kestrune::db
