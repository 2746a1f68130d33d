#include "engine/largest_file.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace corvelle::engine {
namespace {

// The largest volume file a volume size allows, by each method's block rule:
// single-file data stays below VS (a short last block may take it to VS - 1);
// multi-file data ends with the block that passes VS.
std::int64_t LargestVolumeFile(TMethod method, std::int64_t vs) {
  const std::int64_t data =
      method == TMethod::SingleFile ? vs - 1 : (vs / kBlockSize + 1) * kBlockSize;
  return data + kMaxRecordLength;
}

TEST(VolumeSizeWithin, EveryVolumeWithItsRecordFitsAndNoLargerSizeWould) {
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    for (const std::int64_t largest :
         {std::int64_t{4294967295}, std::int64_t{1} << 40, std::int64_t{100000}}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(method)) + " " + std::to_string(largest));
      const std::int64_t vs = VolumeSizeWithin(method, INT64_MAX, largest);
      EXPECT_LE(LargestVolumeFile(method, vs), largest);
      EXPECT_GT(LargestVolumeFile(method, vs + 1), largest)
          << "the cap is no lower than it must be";
      // A size that fits already stays as it is.
      EXPECT_EQ(VolumeSizeWithin(method, 16384, largest), 16384);
      EXPECT_EQ(VolumeSizeWithin(method, vs, largest), vs);
    }
  }
  // FAT32: 524287 whole blocks a volume with either method.
  EXPECT_EQ(VolumeSizeWithin(TMethod::SingleFile, 8000000000, 4294967295), 4294967232);
  EXPECT_EQ(VolumeSizeWithin(TMethod::MultiFile, 8000000000, 4294967295), 4294959103);
  EXPECT_EQ(VolumeSizeWithin(TMethod::MultiFile, 1024000000, 4294967295), 1024000000);
}

TEST(VolumeSizeWithin, AFilesystemTooSmallForABlockLeavesTheSizeAlone) {
  EXPECT_EQ(VolumeSizeWithin(TMethod::SingleFile, 1 << 20, 8000), 1 << 20);
}

TEST(WriteFailedAtLargestFile, OnlyTheFileSizeLimit) {
  EXPECT_TRUE(WriteFailedAtLargestFile(EFBIG));
  EXPECT_FALSE(WriteFailedAtLargestFile(ENOSPC));
  EXPECT_FALSE(WriteFailedAtLargestFile(0));
}

}  // namespace
}  // namespace corvelle::engine
