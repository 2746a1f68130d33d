#pragma once
// The system's reason why a path named on the command line cannot be used,
// for the messages of cli/error_line.h.
#include <optional>
#include <string>

namespace corvelle::cli {

// The errno value that says why `path` is not a file that can be read
// (wantDirectory false) or not a directory (wantDirectory true): the one
// stat or open gives, EISDIR or ENOTDIR; 0 when nothing is wrong or no
// system reason applies (a pipe is no regular file, but the system has no
// word for that).
int PathError(const std::string& path, bool wantDirectory);

// The message for a VOLUME that cannot be read, or nullopt when it can:
// "cannot open 'a.vol' for reading: Permission denied". `shown` is the name
// as the user typed it.
std::optional<std::string> UnreadableVolume(const std::string& shown, const std::string& path);

}  // namespace corvelle::cli
