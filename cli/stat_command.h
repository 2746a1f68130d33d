#pragma once
// The Stat command on the terminal (inspect/stat_command at the terminal
// layer): what one volume's record says, one value a line.
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "inspect/stat_info.h"

namespace corvelle::cli {

inline constexpr std::string_view kStatUsage =
    "stat VOLUME [--json]\n"
    "    Prints what VOLUME's record says: the source file's name, its size in\n"
    "    thousands of bytes, the split type, the volume's number and count, and\n"
    "    the volume file's own last-write time. A VOLUME that cannot be read as\n"
    "    one gives the reason on stderr and exit status 1. --json prints the\n"
    "    record's values as one JSON object: name, size in bytes, type (single or\n"
    "    multi), volume, count (null without one) and timeStamp (ISO 8601).\n";

int RunStatCommand(const TStatOptions& options);

// The record's values as one JSON object, the volume file's time in ISO 8601
// local time with its offset (null when unknown).
void PrintStatJson(std::ostream& out, const inspect::TStatInfo& info,
                   std::optional<std::time_t> written);

// Text taken from a volume, fit for a terminal: control characters become "?".
std::string PrintableText(std::string_view text);

}  // namespace corvelle::cli
