#pragma once
// The multi-file questions, the tests' jobs, and a volume reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/job.h"
#include "engine/volume_format.h"
#include "platform/files.h"
#include "tests/support/job_builders.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {

inline constexpr const char* kMultiEndOfVolume =
    "Reached the end of volume.\n\rPlease insert next and click OK\n\rto continue or cancel to "
    "exit.";
inline constexpr const char* kMultiWrongVolume =
    "This is not the right volume in the sequence.\n\r Please insert a new disk and click OK\n\rto "
    "continue or cancel to exit.";

struct MultiVolume {
  std::vector<char> data;
  engine::TVolumeRecord record;
};

// A volume's data and its record, found by the reader the restore and the
// Stat command use.
inline MultiVolume ReadMultiVolume(const std::string& path) {
  MultiVolume volume;
  auto file = platform::SystemFileSystem().OpenRead(path);
  EXPECT_TRUE(file) << path;
  if (!file) return volume;
  engine::TRecordRead read = engine::ReadVolumeRecord(*file);
  EXPECT_EQ(read.status, engine::TRecordStatus::Ok) << path;
  volume.record = read.record;
  const std::vector<char> bytes = ReadFile(path);
  const auto dataLength =
      static_cast<std::size_t>(std::max<std::int64_t>(read.record.DataLength(), 0));
  volume.data.assign(bytes.begin(),
                     bytes.begin() + static_cast<long>(std::min(dataLength, bytes.size())));
  return volume;
}

}  // namespace corvelle::test
