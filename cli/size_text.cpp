#include "cli/size_text.h"

#include <limits>
#include <string>

namespace corvelle::cli {
namespace {

// Room for a 64-bit count times a unit before the division by the decimals.
__extension__ typedef unsigned __int128 TWide;

struct TUnit {
  std::string_view suffix;
  std::uint64_t factor;
};

constexpr std::uint64_t kKi = 1024, kK = 1000;
constexpr TUnit kUnits[] = {
    {"", 1},
    {"K", kKi},
    {"k", kKi},
    {"KiB", kKi},
    {"KB", kK},
    {"kB", kK},
    {"M", kKi* kKi},
    {"m", kKi* kKi},
    {"MiB", kKi* kKi},
    {"MB", kK* kK},
    {"G", kKi* kKi* kKi},
    {"g", kKi* kKi* kKi},
    {"GiB", kKi* kKi* kKi},
    {"GB", kK* kK* kK},
    {"T", kKi* kKi* kKi* kKi},
    {"t", kKi* kKi* kKi* kKi},
    {"TiB", kKi* kKi* kKi* kKi},
    {"TB", kK* kK* kK* kK},
    {"P", kKi* kKi* kKi* kKi* kKi},
    {"PiB", kKi* kKi* kKi* kKi* kKi},
    {"PB", kK* kK* kK* kK* kK},
    {"E", kKi* kKi* kKi* kKi* kKi* kKi},
    {"EiB", kKi* kKi* kKi* kKi* kKi* kKi},
    {"EB", kK* kK* kK* kK* kK* kK},
    {"b", 512},  // split -b's blocks of 512 bytes
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<TSizeValue> ParseSizeValue(std::string_view text) {
  // Blanks around the value, as a quoted shell word may carry them.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text == "automatic") return TSizeValue{engine::TSizePreset::Automatic, std::nullopt};
  if (text == "720k") return TSizeValue{engine::TSizePreset::Size720, std::nullopt};
  if (text == "1.4m") return TSizeValue{engine::TSizePreset::Size14, std::nullopt};
  if (text == "custom") return TSizeValue{engine::TSizePreset::Custom, std::nullopt};

  // Digits, then an optional "." and digits: kept as an integer and the
  // number of decimals, so "4.7G" is exact until the final rounding down.
  // A count too large for 64 bits is still a count: it is too large.
  std::size_t at = 0;
  TWide mantissa = 0;
  bool overflow = false;
  std::size_t intDigits = 0, decimals = 0;
  const auto addDigit = [&](char c) {
    if (overflow) return;
    mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    overflow = mantissa > std::numeric_limits<std::uint64_t>::max();
  };
  for (; at < text.size() && IsDigit(text[at]); ++at, ++intDigits) addDigit(text[at]);
  if (at < text.size() && text[at] == '.') {
    ++at;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++decimals) {
      if (decimals == 18) return std::nullopt;
      addDigit(text[at]);
    }
    if (decimals == 0) return std::nullopt;
  }
  if (intDigits == 0) return std::nullopt;

  const std::string_view suffix = text.substr(at);
  for (const TUnit& unit : kUnits) {
    if (suffix != unit.suffix) continue;
    TWide scale = 1;
    for (std::size_t i = 0; i < decimals; ++i) scale *= 10;
    // mantissa * factor stays below 2^128: both are below 2^64.
    const TWide bytes = overflow ? 0 : mantissa * unit.factor / scale;
    if (overflow || bytes > static_cast<TWide>(std::numeric_limits<std::int64_t>::max()))
      return TSizeValue{engine::TSizePreset::Custom, std::nullopt, true};
    return TSizeValue{engine::TSizePreset::Custom, static_cast<std::int64_t>(bytes)};
  }
  return std::nullopt;
}

}  // namespace corvelle::cli
