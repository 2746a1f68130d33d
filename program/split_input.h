#pragma once
// The split command's tests of its input and output paths, the same in the
// window and on the terminal.
#include <string>

#include "platform/files.h"

namespace corvelle::program {

// The tests in their order, each failure thrown as ENoInputSpecified,
// ENoMedia or ENoOutputSpecified with a message that names the path. First
// an input path, an input file that exists and an output path; returns the
// output completed (CompleteOutputName), which the window shows at once.
std::string TestSplitPaths(platform::FileSystem& fs, const std::string& input,
                           const std::string& output);
// Then a directory that exists for the completed output.
void TestSplitDirectory(platform::FileSystem& fs, const std::string& completedOutput);

// True when one of the volumes the split would write is the input file itself
// (the same file, also through another name or a link).
bool VolumesCoverInput(platform::FileSystem& fs, const std::string& input,
                       const std::string& output, const std::string& methodText);

}  // namespace corvelle::program
