// The core's text helpers that several layers share: erasing every occurrence of a needle, and
// the way error texts show a JSON value.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/json_text.hpp"
#include "core/text.hpp"

namespace {

using kestrune::Rejoined;

// The two modes differ only when a removal joins its neighbours into a new needle. Taking "shirt"
// out of "shshirtirt" leaves "sh" and "irt", which form "shirt" again: kept leaves it, erased
// removes it too. Matches are taken without overlap, so "aaaaa" loses two pairs and keeps one "a".
TEST(EraseAll, TakesOutEachOccurrenceAndNothingForAnEmptyNeedle) {
  struct Case {
    std::string text;
    std::string needle;
    std::string kept;    // Rejoined::kept
    std::string erased;  // Rejoined::erased
  } cases[] = {
      {"", "", "", ""},
      {"abc", "", "abc", "abc"},
      {"", "x", "", ""},
      {"abc", "x", "abc", "abc"},
      {"abc", "abc", "", ""},
      {"a--b--c--", "--", "abc", "abc"},
      {"aaaaa", "aa", "a", "a"},
      {"shshirtirt", "shirt", "shirt", ""},
      {"k=k=vv", "k=v", "k=v", ""},
      {"127.0.0.1:127.0.0.1:9222", "127.0.0.1:", "9222", "9222"},
      {"caf\xc3\xa9\xc3\xa9", "\xc3\xa9", "caf", "caf"},
  };
  for (const auto& c : cases) {
    // Called without a mode, erase_all must behave as Rejoined::kept.
    EXPECT_EQ(kestrune::erase_all(c.text, c.needle), c.kept) << c.text << " / " << c.needle;
    EXPECT_EQ(kestrune::erase_all(c.text, c.needle, Rejoined::erased), c.erased)
        << c.text << " / " << c.needle;
  }
}

TEST(DescribeJson, NamesTheKindAndShowsScalarsAsTheyAreWritten) {
  using json = nlohmann::ordered_json;
  using kestrune::OtherKinds;
  // The expected texts differ only for binary and discarded values, which fall back to the word
  // the caller chose; real arrays and objects read the same either way. The large integer is the
  // highest unsigned 64-bit value, which must not turn negative, and 5.0 must keep its fraction to
  // stay distinct from an integer.
  struct Case {
    json value;
    std::string as_map;    // OtherKinds::map
    std::string as_value;  // OtherKinds::value
  } cases[] = {
      {nullptr, "null", "null"},
      {true, "boolean `true`", "boolean `true`"},
      {false, "boolean `false`", "boolean `false`"},
      {-1, "integer `-1`", "integer `-1`"},
      {18446744073709551615u, "integer `18446744073709551615`", "integer `18446744073709551615`"},
      {5.0, "floating point `5.0`", "floating point `5.0`"},
      {"5", "string \"5\"", "string \"5\""},
      {"a\"\n", "string \"a\\\"\\n\"", "string \"a\\\"\\n\""},
      {json::array(), "sequence", "sequence"},
      {json::object(), "map", "map"},
      {json::binary({1, 2}), "map", "value"},
      {json(json::value_t::discarded), "map", "value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kestrune::describe(c.value, OtherKinds::map), c.as_map) << c.as_map;
    EXPECT_EQ(kestrune::describe(c.value, OtherKinds::value), c.as_value) << c.as_value;
  }
}

}  // namespace
