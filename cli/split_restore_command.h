#pragma once
// The split and restore commands: check the arguments, fill a job record, run
// the job on the engine's worker with this thread serving its calls.
#include <span>
#include <string>
#include <string_view>

#include "engine/job.h"

namespace corvelle::cli {

inline constexpr std::string_view kSplitUsage =
    "split SOURCE OUTPUT [--method single|multi] [--size automatic|720k|1.4m|custom]\n"
    "      [--blocks N] [--mode secure|overwrite] [--yes]\n"
    "    Cuts SOURCE into volumes OUTPUT with _#1, _#2, ... (multi: 1, 2, ...)\n"
    "    before its extension. An OUTPUT that ends in / or names a directory gets\n"
    "    SOURCE's name less its extension, and .vol. --blocks N (with --size\n"
    "    custom) sets the volume size to N blocks of 8192 bytes. The single method\n"
    "    sizes automatic volumes to the destination drive, the multi method to\n"
    "    1024000000 bytes. Defaults: single, automatic, secure.\n";

inline constexpr std::string_view kRestoreUsage =
    "restore VOLUME DESTDIR [--method single|multi] [--mode secure|overwrite] [--yes]\n"
    "    Joins the set that VOLUME belongs to into DESTDIR, under the name its\n"
    "    volumes record. The multi method asks before each next volume.\n";

int RunSplitCommand(std::span<const std::string> args);
int RunRestoreCommand(std::span<const std::string> args);

// What corvelle-cli says of a job a signal stopped.
std::string StoppedMessage(const engine::TSplitJob& job, std::int32_t volumesClosed);

// Runs one job to its end and reports its outcome; returns the exit status.
// SIGINT, SIGTERM and SIGHUP stop it at its next block (exit status 3).
int RunJobFromTerminal(const engine::TSplitJob& job, bool yes);

}  // namespace corvelle::cli
