#pragma once
// Where the files that come with the programs (settings default, documents,
// help) are found: beside the executable, as in the build tree, or in
// ../share/corvelle/ relative to it, as installed. Never the working directory.
#include <string>
#include <string_view>

namespace corvelle::platform {

// The shipped file's path: the first of <exe dir>/name and
// <exe dir>/../share/corvelle/name that exists; the first when neither does,
// so a missing file is still named where a build would keep it.
std::string ShippedFilePath(std::string_view name);

// The same lookup from a given executable directory (ending with "/").
std::string ShippedFilePathFrom(const std::string& executableDirectory, std::string_view name);

}  // namespace corvelle::platform
