#include "inspect/stat_command.h"

#include "engine/errors.h"
#include "inspect/header_reader.h"
#include "inspect/stat_texts.h"

namespace corvelle::inspect {

void TestStatInput(const std::string& path, platform::FileSystem& fs) {
  if (path.empty()) throw ENoInputSpecified("No input file specified");
  // The "drive" of a path is the mounted filesystem that holds it.
  if (fs.DriveCapacity(path) < 0) throw ENoMedia("Specified disk not online");
  if (!fs.FileExists(path)) throw ENoFile("Input file not found");
}

TStatInfo ReadStat(const std::string& path, platform::FileSystem& fs) {
  return ReadStatInfo(path, fs, SystemLocale());
}

}  // namespace corvelle::inspect
