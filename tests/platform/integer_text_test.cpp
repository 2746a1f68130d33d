/*
 * Checks which stored texts count as a 32-bit integer, and that the variant with a default falls
 * back when a text does not.
 */
#include <gtest/gtest.h>

#include "platform/integer_text.h"

namespace corvelle::platform {
namespace {

TEST(IntegerText, StoredTextsReadAsTheirNumbersOrNothing) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Hex digits after "$" or "0x" are taken as 32 raw bits, so "$FFFFFFFF" is -1, while
  // "$100000000" needs a 33rd bit and gives nothing. Leading blanks pass before decimal and "$"
  // but not before "0x".
  const Case cases[] = {
      {"0x10", 16},
      {"0X1f", 31},
      {"$1F", 31},
      {"  $a", 10},
      {"-1", -1},
      {" 7", 7},
      {"+7", 7},
      {"007", 7},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
      // Texts that do not parse completely.
      {"0x", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"7 ", std::nullopt},
      {"1.5", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"- 1", std::nullopt},
      {"-$1", std::nullopt},
      {" 0x10", std::nullopt},
      {"0x-1", std::nullopt},
      {"0xg", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$100000000", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
  // The default replaces only a failed parse.
  EXPECT_EQ(IntegerOr("abc", 5), 5);
  EXPECT_EQ(IntegerOr("$1F", 5), 31);
}

}  // namespace
}  // namespace corvelle::platform
