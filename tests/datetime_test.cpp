/*
 * Tables of cases pin how DateTime turns into text and back. One test formats fixed nanosecond
 * counts through stored() and json(); the other parses text and compares the json() form of the
 * result.
 */
#include "db/datetime.hpp"

#include <gtest/gtest.h>

using namespace kestrune;

using db::DateTime;

TEST(DateTime, StoredFormUsesFewestFractionDigits) {
  struct Case {
    int32_t nanos;
    const char* stored;
  } cases[] = {
      {0, "2024-05-01 10:20:30"},
      {500'000'000, "2024-05-01 10:20:30.500"},
      {123'456'000, "2024-05-01 10:20:30.123456"},
      {1'000, "2024-05-01 10:20:30.000001"},
      {123'456'789, "2024-05-01 10:20:30.123456789"},
      {1, "2024-05-01 10:20:30.000000001"},
  };
  for (const auto& c : cases) {
    DateTime t{2024, 5, 1, 10, 20, 30, c.nanos};
    EXPECT_EQ(t.stored(), c.stored);
    std::string json = c.stored;
    // Index 10 is the separator after the ten-character date, the one place where the two forms
    // differ.
    json[10] = 'T';
    EXPECT_EQ(t.json(), json);
  }
}

// An offset is accepted but not applied, so 10:20:30+07:00 stays 10:20:30. A bare number is a
// Julian day, which starts at noon: 2440587.5 is midnight and 2460432.25 is 18:00.
TEST(DateTime, ParsesEveryAcceptedForm) {
  struct Case {
    const char* text;
    const char* json;  // nullptr: a read error
  } cases[] = {
      {"2024-05-01 10:20:30", "2024-05-01T10:20:30"},
      {"2024-05-01T10:20:30", "2024-05-01T10:20:30"},
      {"2024-05-01 10:20:30.5", "2024-05-01T10:20:30.500"},
      {"2024-08-06 02:32:48.524421", "2024-08-06T02:32:48.524421"},
      {"2024-05-01 10:20:30.123456789", "2024-05-01T10:20:30.123456789"},
      {"2024-05-01 10:20", "2024-05-01T10:20:00"},
      {"2024-05-01T10:20Z", "2024-05-01T10:20:00"},
      {"2024-05-01T10:20:30.000Z", "2024-05-01T10:20:30"},
      {"2024-05-01T10:20:30+07:00", "2024-05-01T10:20:30"},
      {"2024-05-01 10:20:30-03:30", "2024-05-01T10:20:30"},
      {"2440587.5", "1970-01-01T00:00:00"},
      {"2460432.25", "2024-05-01T18:00:00"},
      {"garbage", nullptr},
      {"", nullptr},
      {"2024-02-30 10:00:00", nullptr},
      {"2024-05-01", nullptr},
      {"2024-05-01 25:00:00", nullptr},
      {"2024-05-01 10:20:30.", nullptr},
      {"2024-05-01 10:20:30 Z", nullptr},
      {"2024-05-01 10:20:30+0700", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = DateTime::parse(c.text);
    if (!c.json) {
      EXPECT_FALSE(parsed) << c.text;
    } else {
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(parsed->json(), c.json) << c.text;
    }
  }
}
