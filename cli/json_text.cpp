/*
 * Writes strings, times and numbers as JSON values that stay valid whatever bytes a name holds and
 * that carry no raw control characters to a terminal. JsonQuoted sorts each byte by way of
 * Utf8Length and IsUtf8C1, and JsonTime passes its finished stamp through JsonQuoted.
 */
#include "cli/json_text.h"

#include <cstdio>

namespace corvelle::cli {

// `at` must lie inside the text. ASCII gives 0 as well, so a caller has to deal with bytes below
// 0x80 itself.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  const std::uint32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  // E0 80 AF, for example, decodes to 0x2F, which is below 0x800 and so overlong.
  if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

bool IsUtf8C1(std::string_view text, std::size_t at) {
  return Utf8Length(text, at) == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += text[i];
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      // Six characters and the closing zero fit the eight bytes.
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (c < 0x80) {
      out += text[i];
    } else if (IsUtf8C1(text, i)) {
      // U+0080 to U+009F: valid JSON as they stand, but commands to a
      // terminal that shows the text.
      char escape[8];
      // Behind a lead of 0xC2 the second byte equals the code point: C2 85 is U+0085.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
      out += escape;
      ++i;
    } else if (const std::size_t length = Utf8Length(text, i); length > 0) {
      out.append(text.substr(i, length));
      i += length - 1;
    } else {
      // One replacement for each bad byte: a cut-off E2 82 gives two.
      out += "\\ufffd";
    }
  }
  out += '"';
  return out;
}

std::string JsonTime(std::optional<std::time_t> moment) {
  std::tm local{};
  char text[40];
  if (!moment || ::localtime_r(&*moment, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0)
    return "null";
  // ISO 8601 wants the offset as +hh:mm.
  std::string stamp(text);
  // strftime's %z ends in "+0100"; the colon goes before the last two digits, giving "+01:00".
  stamp.insert(stamp.size() - 2, ":");
  return JsonQuoted(stamp);
}

std::string JsonNumber(std::optional<std::int64_t> value) {
  return value ? std::to_string(*value) : "null";
}

}  // namespace corvelle::cli
