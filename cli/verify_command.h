#pragma once
// The verify command: checks a volume set without restoring it.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "engine/recovery/recovery_scan.h"
#include "engine/set_check.h"

namespace corvelle::cli {

inline constexpr std::string_view kVerifyUsage =
    "verify VOLUME [--data] [--json] [--status]\n"
    "    Checks the set that VOLUME belongs to, writing nothing: the set's source\n"
    "    name, size, age, method and count; each volume present, missing or\n"
    "    foreign; whether the data adds up to the source size. When a checksum\n"
    "    list (.xxh128 or .sha256) is beside the volumes, every volume is hashed\n"
    "    against it. --data reads every volume to its end even without a list.\n"
    "    A set with recovery volumes is also read against its recovery record:\n"
    "    each recovery volume, each missing or damaged volume, what the set can\n"
    "    survive, and whether it restores as it is, by rebuilding (taking how\n"
    "    many of its recovery volumes) or not at all; a restore by rebuilding\n"
    "    counts as a restore that would succeed.\n"
    "    --json prints the report as one JSON object (version 1, the same keys\n"
    "    for every outcome). --status (or -q) prints no report: the exit status\n"
    "    alone says it. Exit status: 0 when a restore would succeed, 1 when the\n"
    "    set is incomplete or damaged (each problem on its own line), 2 for bad\n"
    "    arguments or a VOLUME that cannot be read.\n";

int RunVerifyCommand(const TVerifyOptions& options);

// The report, as text for a person or as one JSON object. Without a check
// (a VOLUME that could not be read as one), the JSON object keeps every key,
// null where the value is unknown, and `problems` says why.
void PrintSetCheckText(std::ostream& out, const std::string& picked, const engine::TSetCheck& check,
                       const engine::TRecoveryScan* recovery = nullptr);
void PrintSetCheckJson(std::ostream& out, const std::string& picked, const engine::TSetCheck* check,
                       const std::vector<std::string>& problems,
                       const engine::TRecoveryScan* recovery = nullptr);

}  // namespace corvelle::cli
