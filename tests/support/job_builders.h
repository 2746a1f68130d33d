#pragma once
// The tests' job records: a split or a restore in secure mode, for either
// method, as the commands fill them in.
#include <cstdint>
#include <string>

#include "engine/job.h"
#include "engine/volume_format.h"

namespace corvelle::test {

// The method as the main window records it: "Single-File", or its empty
// method entry, which selects the multi-file method.
inline const char* MethodTextFor(engine::TMethod method) {
  return method == engine::TMethod::SingleFile ? "Single-File" : "";
}

inline engine::TMethod MethodOf(bool single) {
  return single ? engine::TMethod::SingleFile : engine::TMethod::MultiFile;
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
  return SplitJob(MethodOf(single), source, output, "Custom", single ? 3 : 2);
}

inline engine::TSplitJob RestoreJobOf(bool single, const std::string& picked,
                                      const std::string& output) {
  return RestoreJob(MethodOf(single), picked, output);
}

}  // namespace corvelle::test
