/*
 * Checks the rule that picks a black or white background for a colour, and the error texts for
 * malformed input. The first test keeps its cases in code; the second reads them from a JSON file
 * and is skipped where that file is absent. Both use decide, which folds answer and error into one
 * string.
 */
#include "imaging/background_color.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

using namespace kestrune;

namespace {

std::string decide(const std::string& color) {
  auto answer = imaging::get_background_color(color);
  return answer ? *answer : answer.error();
}

}  // namespace

// The greys #757575 and #767676 pin where the answer flips from white to black. Red is judged
// first, so #GGGGGG names red. The last case is seven bytes long, so it passes the format check
// and fails on red.
TEST(BackgroundColor, DecisionsAndErrors) {
  struct Case {
    const char* color;
    const char* answer;
  } cases[] = {
      {"#FFFFFF", "#000000"},
      {"#000000", "#FFFFFF"},
      {"#808080", "#000000"},
      {"#767676", "#000000"},
      {"#757575", "#FFFFFF"},
      {"#0000FF", "#000000"},
      {"#800080", "#000000"},
      {"#1D2951", "#FFFFFF"},
      {"#1d2951", "#FFFFFF"},
      {"#BEBEBE", "#000000"},
      {"#36454F", "#FFFFFF"},
      {"#5454EC", "#000000"},
      {"", "Invalid hex color format"},
      {"#FFF", "Invalid hex color format"},
      {"FFFFFF", "Invalid hex color format"},
      {"white", "Invalid hex color format"},
      {"#GG0000", "Invalid red component"},
      {"#+f0000", "Invalid red component"},
      {"#00GG00", "Invalid green component"},
      {"#0000GG", "Invalid blue component"},
      {"#GGGGGG", "Invalid red component"},
      {"#\xC3\xA9"
       "0000",
       "Invalid red component"},
  };
  for (const auto& c : cases) EXPECT_EQ(decide(c.color), c.answer) << c.color;
}

// The interface applies the same rule; both sides test one shared table.
TEST(BackgroundColor, AgreesWithTheSharedTable) {
  std::ifstream in(std::string(KESTRUNE_TEST_DATA) + "/background_cases.json");
  if (!in) GTEST_SKIP() << "the shared table is not in this tree";
  auto table = nlohmann::json::parse(in);
  // A missing key reads as null, which is empty too, so the loop below cannot pass by comparing
  // nothing.
  ASSERT_FALSE(table["rrggbb"].empty());
  for (const auto& c : table["rrggbb"]) {
    EXPECT_EQ(decide(c["color"]), c["background"]) << c["color"];
  }
  for (const auto& text : table["invalid"]) {
    auto answer = imaging::get_background_color(text.get<std::string>());
    EXPECT_FALSE(answer) << text;
  }
}
