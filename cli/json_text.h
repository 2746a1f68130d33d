#pragma once
// Just enough JSON for the commands' --json output. Every object a command
// prints carries "version": kJsonVersion, and the same keys whatever the
// outcome (null where a value is unknown); a change of a key's name or
// meaning takes a new version.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace corvelle::cli {

// The text as a JSON string, quotes included. Names taken from disks may be
// any bytes: a byte that is not part of valid UTF-8 becomes U+FFFD.
std::string JsonQuoted(std::string_view text);

inline constexpr int kJsonVersion = 1;

// A moment as ISO 8601 local time with its offset, quoted
// ("2026-12-22T07:00:00+01:00"); null when there is none or it cannot be
// shown.
std::string JsonTime(std::optional<std::time_t> moment);

// A number, or null.
std::string JsonNumber(std::optional<std::int64_t> value);

// Length of the valid UTF-8 sequence starting at `at`, 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at);

// True when a C1 control character (U+0080 to U+009F) in UTF-8 starts at `at`.
bool IsUtf8C1(std::string_view text, std::size_t at);

}  // namespace corvelle::cli
