#pragma once
#include <cstdint>
#include <string>

namespace corvelle::inspect {

// What the Stat command found in one volume, as the stat dialog shows it.
struct TStatInfo {
  std::string fileName;           // source name (record field 6)
  std::int64_t size = 0;          // source size in bytes (field 4)
  std::string splitType;          // "Single-File" or "Multi-File" (field 1)
  std::int64_t volumeNumber = 0;  // field 5
  std::string volumeCount;        // field 3 as it stands, possibly empty
  std::string timeStamp;          // the volume file's own last-write time, as text

  bool operator==(const TStatInfo&) const = default;
};

}  // namespace corvelle::inspect
