// Base64 as the page sends file contents and as the settings keep their ciphertexts.
#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// An empty optional means refused, while "" decodes to an empty string. "aGk" carries 18 bits,
// enough for two bytes with two bits over; a lone "a" has only six and is refused. The byte
// strings with a NUL need their explicit length, or they would end at it.
TEST(Base64, DecodesStandardTextWithOrWithoutPaddingAndNothingElse) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {{"", ""},
               {"aGVsbG8=", "hello"},
               {"aGVsbG8", "hello"},
               {"aGk", "hi"},
               {"AAEC/w==", std::string("\0\1\2\xff", 4)},
               {"a+b/", std::string("\x6b\xe6\xff", 3)},
               {"aGV sbG8=", std::nullopt},
               {" aGVsbG8=", std::nullopt},
               {"aGVsbG8=\n", std::nullopt},
               {"aG=sbG8=", std::nullopt},
               {"a", std::nullopt},
               {"a-_b", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(kestrune::base64_decode(c.text), c.bytes) << c.text;
}

TEST(Base64, EncodesWithPaddingAndReadsItsOwnTextBack) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""},
               {"h", "aA=="},
               {"hi", "aGk="},
               {"hello", "aGVsbG8="},
               {std::string("\0\1\2\xff", 4), "AAEC/w=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(kestrune::base64_encode(c.bytes), c.text);
    // The decoder returns an optional, so this holds only when there is a value and it equals the
    // bytes.
    EXPECT_EQ(kestrune::base64_decode(c.text), c.bytes) << c.text;
  }
}

}  // namespace
