#pragma once
// Where a split's volumes go, as the split command works it out.
#include <string>

#include "platform/files.h"

namespace corvelle::program {

// A bare output directory completed with the input's name less its
// extension, and ".vol".
std::string CompleteOutputName(const std::string& input, const std::string& outputDirectory);

// True when one of the volumes the split would write is the input file itself
// (the same file, also through another name or a link).
bool VolumesCoverInput(platform::FileSystem& fs, const std::string& input,
                       const std::string& output, const std::string& methodText);

}  // namespace corvelle::program
