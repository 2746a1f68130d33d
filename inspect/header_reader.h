#pragma once
// Reads the record at the end of one volume for the Stat command.
#include <locale>
#include <string>
#include <string_view>

#include "inspect/stat_info.h"
#include "platform/exception.h"
#include "platform/files.h"

namespace corvelle::inspect {

// The volume exists but could not be opened or read. Not one of the command's
// own classes: it reaches the program's general error report.
class EVolumeUnreadable : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr const char* kSingleFileType = "Single-File";
inline constexpr const char* kMultiFileType = "Multi-File";
// A recovery volume's type: the prefix, then its set's method.
inline constexpr std::string_view kRecoveryTypePrefix = "Recovery volume of a ";

// The record's values, everything but the time stamp. A recovery volume
// shows its set's source, its own type ("Recovery volume of a Single-File
// set"), and its index of the recovery volumes' count as its number. Raises ENotSplitFile
// "Specified file is not a split file" when the file ends in no record and
// "The specified file is not a valid Corvelle archive" when the record's type
// is neither "s" nor "m"; EVolumeUnreadable when reading fails.
TStatInfo ReadStatRecord(platform::File& volume);

// Opens the volume at the path (shared reading), reads its record and dates it
// with the file's own last-write time, formatted in `locale`. Raises as
// ReadStatRecord, and EVolumeUnreadable when the file cannot be opened.
TStatInfo ReadStatInfo(const std::string& path, platform::FileSystem& fs,
                       const std::locale& locale);

}  // namespace corvelle::inspect
