#include "engine/largest_file.h"

#include <system_error>

namespace corvelle::engine {

std::int64_t VolumeSizeWithin(TMethod method, std::int64_t volumeSize, std::int64_t largestFile) {
  // The whole blocks a volume may hold beside a record of the longest kind.
  const std::int64_t blocks = (largestFile - kMaxRecordLength) / kBlockSize;
  if (blocks < 1) return volumeSize;
  // Single-file data stays below VS, the source's short last block included:
  // VS may reach the largest file less the record. Multi-file data passes VS
  // by one block at the most.
  const std::int64_t limit =
      method == TMethod::SingleFile ? largestFile - kMaxRecordLength + 1 : blocks * kBlockSize - 1;
  return volumeSize > limit ? limit : volumeSize;
}

bool KeepVolumesWithinLargestFile(TJobContext& ctx, TMethod method, std::int64_t sourceSize,
                                  std::int64_t& volumeSize) {
  const std::optional<std::int64_t> largest = ctx.Fs().LargestFileSize(ctx.Job().OutputPath);
  if (!largest) return true;
  const std::int64_t within = VolumeSizeWithin(method, volumeSize, *largest);
  if (within == volumeSize) return true;
  volumeSize = within;
  // A source that one volume holds either way needs no word about it.
  if (sourceSize < within) return true;
  return ctx.AskUser(kFat32Notice, TAskKind::Confirmation) == TAnswer::Ok;
}

bool WriteFailedAtLargestFile(int systemError) {
  return systemError == static_cast<int>(std::errc::file_too_large);
}

void RefuseLargestFile(TJobContext& ctx, const std::string& volumePath) {
  ctx.AskUser("The volume " + volumePath +
                  " cannot hold one block and its record: the destination's filesystem takes no "
                  "larger file.\n\rSplit canceled.",
              TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
}

}  // namespace corvelle::engine
