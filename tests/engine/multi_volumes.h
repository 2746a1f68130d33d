#pragma once
// The engine tests' jobs, for either method, and a volume reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/job.h"
#include "engine/volume_format.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {

inline constexpr const char* kMultiEndOfVolume =
    "Reached the end of volume.\n\rPlease insert next and click OK\n\rto continue or cancel to "
    "exit.";
inline constexpr const char* kMultiWrongVolume =
    "This is not the right volume in the sequence.\n\r Please insert a new disk and click OK\n\rto "
    "continue or cancel to exit.";

// The method as the main window records it: "Single-File", or its empty
// method entry, which selects the multi-file method.
inline const char* MethodTextFor(engine::TMethod method) {
  return method == engine::TMethod::SingleFile ? "Single-File" : "";
}

// A split in secure mode.
inline engine::TSplitJob SplitJob(engine::TMethod method, const std::string& source,
                                  const std::string& output, const char* size,
                                  std::int64_t blocks = 0) {
  engine::TSplitJob job;
  job.Operation = engine::kSplitRequested;
  job.InputPath = source;
  job.OutputPath = output;
  job.MethodText = MethodTextFor(method);
  job.SizeText = size;
  job.CustomBlocks = blocks;
  job.SecureMode = true;
  return job;
}

// A restore in secure mode, into the directory `output`.
inline engine::TSplitJob RestoreJob(engine::TMethod method, const std::string& picked,
                                    const std::string& output) {
  engine::TSplitJob job;
  job.Operation = engine::kRestoreRequested;
  job.InputPath = picked;
  job.OutputPath = output;
  job.DestDirectory = output;
  job.MethodText = MethodTextFor(method);
  job.SecureMode = true;
  return job;
}

inline engine::TSplitJob MultiSplitJob(const std::string& source, const std::string& output,
                                       const char* size, std::int32_t blocks = 0) {
  return SplitJob(engine::TMethod::MultiFile, source, output, size, blocks);
}

inline engine::TSplitJob MultiRestoreJob(const std::string& picked, const std::string& output) {
  return RestoreJob(engine::TMethod::MultiFile, picked, output);
}

// Either method: the single-file one when `single`, else the multi-file one.
// Custom `single ? 3 : 2` puts two blocks in a full volume of both.
inline engine::TSplitJob SplitJobOf(bool single, const std::string& source,
                                    const std::string& output) {
  return SplitJob(single ? engine::TMethod::SingleFile : engine::TMethod::MultiFile, source, output,
                  "Custom", single ? 3 : 2);
}

inline engine::TSplitJob RestoreJobOf(bool single, const std::string& picked,
                                      const std::string& output) {
  return RestoreJob(single ? engine::TMethod::SingleFile : engine::TMethod::MultiFile, picked,
                    output);
}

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
