#include "inspect/stat_command.h"

#include "engine/errors.h"
#include "inspect/header_reader.h"
#include "inspect/stat_texts.h"

namespace corvelle::inspect {
namespace {

void RaiseOnBadInput(const std::string& path, platform::FileSystem& fs) {
  if (path.empty()) throw ENoInputSpecified("No input file specified");
  // The "drive" of a path is the mounted filesystem that holds it.
  if (fs.DriveCapacity(path) < 0) throw ENoMedia("Specified disk not online");
  if (!fs.FileExists(path)) throw ENoFile("Input file not found");
}

}  // namespace

unsigned TestStatInput(const std::string& path, platform::FileSystem& fs) {
  try {
    RaiseOnBadInput(path, fs);
  } catch (const ENoInputSpecified&) {
    return kStatusNoInput;
  } catch (const ENoMedia&) {
    return kStatusNoMedia;
  } catch (const ENoFile&) {
    return kStatusNoFile;
  }
  return 0;
}

TStatReading ReadStat(const std::string& path, platform::FileSystem& fs) {
  TStatReading reading;
  try {
    reading.info = ReadStatInfo(path, fs, SystemLocale());
  } catch (const ENotSplitFile&) {
    reading.status = kStatusNotSplitArchive;
  }
  return reading;
}

}  // namespace corvelle::inspect
