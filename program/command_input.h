#pragma once
// The split and restore commands' tests of their input and output paths, the
// same in the window and on the terminal. Each failure is thrown as
// ENoInputSpecified, ENoMedia, ENoOutputSpecified or ENotForFiles with a
// message that names the path.
#include <string>

#include "platform/files.h"

namespace corvelle::program {

// An input path is given (ENoInputSpecified); an output path is given
// (ENoOutputSpecified); the directory exists (ENoMedia).
void TestInputGiven(const std::string& input);
void TestOutputGiven(const std::string& output);
void TestOutputDirectory(platform::FileSystem& fs, const std::string& directory);

// The split's tests in their order. First an input path, an input file that
// exists and an output path; returns the output completed
// (CompleteOutputName), which the window shows at once.
std::string TestSplitPaths(platform::FileSystem& fs, const std::string& input,
                           const std::string& output);
// Then an output that can take volume files (ENotForFiles): not "-"
// (standard output), not a device, pipe or socket, not a directory of the
// system's device or kernel filesystems. `given` is the output as typed.
void TestOutputForFiles(const std::string& given, const std::string& completedOutput);
// Then a directory that exists for the completed output.
void TestSplitDirectory(platform::FileSystem& fs, const std::string& completedOutput);

// True when one of the volumes the split would write is the input file itself
// (the same file, also through another name or a link).
bool VolumesCoverInput(platform::FileSystem& fs, const std::string& input,
                       const std::string& output, const std::string& methodText);

}  // namespace corvelle::program
