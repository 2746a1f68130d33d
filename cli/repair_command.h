#pragma once
// The repair command: rebuilds the missing or damaged volumes of a set with
// recovery volumes in the set's own folder.
#include <string_view>

#include "cli/options.h"

namespace corvelle::cli {

inline constexpr std::string_view kRepairUsage =
    "repair VOLUME [-q|--quiet]\n"
    "    Rebuilds every missing or damaged volume, data or recovery, of the set\n"
    "    that VOLUME (a data or a recovery volume) belongs to, from the others\n"
    "    and its recovery volumes, in the set's folder. Each rebuilt volume is\n"
    "    checked against the checksums of the recovery record, written under a\n"
    "    hidden name and renamed into place; only missing volumes and damaged\n"
    "    volumes of this set are replaced, never a file of another set. Exit\n"
    "    status: 0 when the set is whole afterwards, 1 when it cannot be\n"
    "    repaired (nothing was changed), 2 for bad arguments.\n";

int RunRepairCommand(const TRepairOptions& options);

}  // namespace corvelle::cli
