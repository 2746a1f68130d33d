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
    "    record's values as one JSON object: version (1), file, name, size in\n"
    "    bytes, type (single or multi), volume, count (null without one),\n"
    "    timeStamp (ISO 8601) and error (null, or why there is no record).\n";

int RunStatCommand(const TStatOptions& options);

// The record's values as one JSON object: "version", "file" (VOLUME as
// given), the record's values, the volume file's time in ISO 8601 local time
// with its offset, and "error". Without a record (info null) every value is
// null and `error` says why.
void PrintStatJson(std::ostream& out, const std::string& volume, const inspect::TStatInfo* info,
                   std::optional<std::time_t> written, const std::string& error);

// Text taken from a volume, fit for a terminal: control characters become "?".
std::string PrintableText(std::string_view text);

}  // namespace corvelle::cli
