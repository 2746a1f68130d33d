#pragma once
#include <string>

namespace corvelle::platform {

// Full path of the running executable ("" when the system cannot tell).
std::string ExecutablePath();

// Its directory, ending with the separator.
std::string ExecutableDirectory();

}  // namespace corvelle::platform
