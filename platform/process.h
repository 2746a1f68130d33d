#pragma once
#include <string>

namespace corvelle::platform {

// Full path of the running executable ("" when the system cannot tell).
std::string ExecutablePath();

// Its directory, ending with the separator.
std::string ExecutableDirectory();

// A write past the process's file-size limit (ulimit -f) then fails with
// EFBIG, which the jobs handle, instead of killing the program (SIGXFSZ).
void IgnoreFileSizeSignal();

}  // namespace corvelle::platform
