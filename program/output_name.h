#pragma once
// Completing the output path of a split the way the main window does.
#include <string>
#include <string_view>

namespace corvelle::program {

// The drive queries and the job need absolute paths; a command line names
// files relative to the working directory. "" stays "" so that it can be
// reported as missing. A trailing "/" is kept.
std::string AbsolutePath(std::string_view path);

// An output that ends in "/" or names an existing directory gets the source's
// file name less its extension, and ".vol": ("dir/report.doc", "out/") gives
// "out/report.vol". Any other output is kept as given.
std::string CompleteOutputPath(std::string_view source, std::string_view output,
                               bool outputIsDirectory);

// The directory the volumes go to: the output's directory part, or "." for a
// bare file name, which names a file in the working directory.
std::string OutputDirectoryOf(std::string_view output);

}  // namespace corvelle::program
