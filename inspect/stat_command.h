#pragma once
// The Stat command without its windows (ui/ and cli/ stat_command put it in
// front of the user): the tests of the input path and the reading. Each
// raises one of the program's exception classes, which the windows turn
// into their status codes (program::StatusCodeFor); they add the
// hourglass, the status bar and the dialog.
#include <string>

#include "inspect/stat_info.h"
#include "platform/files.h"

namespace corvelle::inspect {

// The input path's tests in their order: not empty (ENoInputSpecified), on
// a reachable filesystem, which a relative path has none of (ENoMedia), a
// file (ENoFile).
void TestStatInput(const std::string& path,
                   platform::FileSystem& fs = platform::SystemFileSystem());

// The record's values and time stamp. A file that is no volume raises
// ENotSplitFile; one that cannot be opened or read, EVolumeUnreadable.
TStatInfo ReadStat(const std::string& path,
                   platform::FileSystem& fs = platform::SystemFileSystem());

}  // namespace corvelle::inspect
