#pragma once
// Just enough JSON for the commands' --json output.
#include <string>
#include <string_view>

namespace corvelle::cli {

// The text as a JSON string, quotes included. Names taken from disks may be
// any bytes: a byte that is not part of valid UTF-8 becomes U+FFFD.
std::string JsonQuoted(std::string_view text);

}  // namespace corvelle::cli
