#pragma once
// The stat command: what one volume's record says, one value a line.
#include <span>
#include <string>
#include <string_view>

namespace corvelle::cli {

inline constexpr std::string_view kStatUsage =
    "stat VOLUME\n"
    "    Prints what VOLUME's record says: the source file's name, its size in\n"
    "    thousands of bytes, the split type, the volume's number and count, and\n"
    "    the volume file's own last-write time. A VOLUME that cannot be read as\n"
    "    one gives the reason on stderr and exit status 1.\n";

int RunStatCommand(std::span<const std::string> args);

// Text taken from a volume, fit for a terminal: control characters become "?".
std::string PrintableText(std::string_view text);

}  // namespace corvelle::cli
