#pragma once
// The output path of a split: the one completion of a bare directory, and
// what the terminal program does to the paths of its command line first.
#include <string>
#include <string_view>

namespace corvelle::program {

// An output whose file-name part is empty (it ends in "/") gets the input's
// file name less its extension, and ".vol": ("dir/report.doc", "out/") gives
// "out/report.vol". Any other output is kept as given.
std::string CompleteOutputName(std::string_view input, std::string_view output);

// The drive queries and the job need absolute paths; a command line names
// files relative to the working directory. "" stays "" so that it can be
// reported as missing. A trailing "/" is kept.
std::string AbsolutePath(std::string_view path);

// CompleteOutputName for a command line, where an output that names an
// existing directory stands for that directory even without its "/".
std::string CompleteOutputPath(std::string_view source, std::string_view output,
                               bool outputIsDirectory);

// The directory the volumes go to: the output's directory part, or "." for a
// bare file name, which names a file in the working directory.
std::string OutputDirectoryOf(std::string_view output);

}  // namespace corvelle::program
