#pragma once
// The Stat command without its windows (ui/ and cli/ stat_command put it in
// front of the user): the tests of the input path and the
// reading, each turned into a status code (engine/errors.h). The
// windows add the hourglass, the status bar and the dialog.
#include <optional>
#include <string>

#include "inspect/stat_info.h"
#include "platform/files.h"

namespace corvelle::inspect {

// The input path's tests in their order: not empty, on a reachable
// filesystem (a relative path has none), a file. 0 when all pass, else the
// status code of the first that failed.
unsigned TestStatInput(const std::string& path,
                       platform::FileSystem& fs = platform::SystemFileSystem());

// The reading: the record's values and time stamp, or kStatusNotSplitArchive. A file
// that cannot be opened or read raises EVolumeUnreadable.
struct TStatReading {
  std::optional<TStatInfo> info;
  unsigned status = 0;
};
TStatReading ReadStat(const std::string& path,
                      platform::FileSystem& fs = platform::SystemFileSystem());

}  // namespace corvelle::inspect
