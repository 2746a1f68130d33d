#pragma once
// How a stored setting's text reads as a number, the same for the registry
// and for profile files.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvelle::platform {

// The 32-bit integer a text spells, or nullopt when the whole text does not
// parse. Accepted forms:
//   "0x" or "0X" and hexadecimal digits, when the text is longer than two
//     characters (no blanks, no sign);
//   otherwise leading blanks, then either "$" and hexadecimal digits, or an
//     optional "+" or "-" and decimal digits.
// Decimal values must lie in the signed 32-bit range. Hexadecimal values may
// use all 32 bits and read as their two's-complement value ("$FFFFFFFF" is -1).
std::optional<std::int32_t> ParseInteger(std::string_view text);

// ParseInteger, with a fallback for text that does not parse.
inline std::int32_t IntegerOr(std::string_view text, std::int32_t fallback) {
  return ParseInteger(text).value_or(fallback);
}

}  // namespace corvelle::platform
