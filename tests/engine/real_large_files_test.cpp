// Sources past 4 GiB on real filesystems: a sparse 5 GiB file split and
// restored in the temporary directory, and, as root, a 4.5 GiB one split onto
// a real FAT32 disk whose largest file is 4 GiB - 1. Sparse sources read
// fast; the time goes into writing the volumes and the restored file, some
// 10 GiB for the first test. They skip cleanly where the room, root, loop
// devices or the kernel's vfat are missing.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/checksum.h"
#include "engine/job.h"
#include "engine/largest_file.h"
#include "engine/volume_format.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/mounted_disk.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUser;
using test::TempDir;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

std::int64_t FreeBytes(const fs::path& dir) {
  struct statvfs info {};
  if (::statvfs(dir.c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// A sparse file of `size` bytes with a few marked bytes on either side of
// 2^31 and 2^32, so that a block out of place changes the checksum.
void MakeSparseSource(const std::string& path, std::int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  for (const std::int64_t at :
       {std::int64_t{0}, 2 * kGiB - 1, 2 * kGiB, 4 * kGiB - 1, 4 * kGiB, size - 1}) {
    if (at >= size) continue;
    const std::string mark = "@" + std::to_string(at);
    const auto n = static_cast<std::int64_t>(
        std::min<std::size_t>(mark.size(), static_cast<std::size_t>(size - at)));
    ASSERT_EQ(::pwrite(fd, mark.data(), static_cast<std::size_t>(n), at), n);
  }
  ::close(fd);
}

std::string Checksum(const std::string& path) {
  auto file = platform::SystemFileSystem().OpenRead(path);
  if (!file) return "(cannot open " + path + ")";
  std::vector<char> buffer(1 << 20);
  return HashWholeFile(*file, TChecksumKind::Xxh128, buffer.data(), buffer.size())
      .value_or("(unreadable)");
}

// The checksum of the data of the volumes, in order, records left out.
std::string DataChecksum(const std::vector<std::string>& volumes) {
  THasher hasher(TChecksumKind::Xxh128);
  std::vector<char> buffer(1 << 20);
  for (const std::string& path : volumes) {
    auto file = platform::SystemFileSystem().OpenRead(path);
    if (!file) return "(cannot open " + path + ")";
    char tail[2];
    if (!file->SeekFromEnd(2) || file->Read(tail, 2) != 2) return "(no record in " + path + ")";
    std::int64_t left = file->Size() - (std::stoll(std::string(tail, 2)) + 2);
    if (!file->SeekTo(0)) return "(cannot rewind " + path + ")";
    while (left > 0) {
      const std::int64_t n = file->Read(buffer.data(), std::min<std::int64_t>(left, buffer.size()));
      if (n <= 0) return "(unreadable " + path + ")";
      hasher.Update(buffer.data(), static_cast<std::size_t>(n));
      left -= n;
    }
  }
  return hasher.HexDigest();
}

TEST(RealLargeFiles, SparseFiveGigabytesSplitAndRestoredExactly) {
  TempDir tmp;
  const std::int64_t free = FreeBytes(tmp.Path());
  if (free < 12 * kGiB)
    GTEST_SKIP() << "needs 12 GiB free in " << tmp.Path()
                 << " for the volumes and the restored file, has " << free / kGiB << " GiB";
  fs::create_directories(tmp.Path() / "vols");
  fs::create_directories(tmp.Path() / "back");
  const std::string source = tmp.File("disc.img");
  constexpr std::int64_t kSize = 5 * kGiB + 12345;
  MakeSparseSource(source, kSize);

  // Volumes of 2^31 bytes less a block: three of them, the last past 2^32.
  ScriptedUser splitter;
  const auto split = test::RunJob(
      test::SplitJob(TMethod::SingleFile, source, tmp.File("vols/disc.vol"), "Custom", 262144),
      splitter);
  ASSERT_EQ(split.resultCode, kResultNone);
  ASSERT_EQ(split.jobState, kJobComplete);
  EXPECT_TRUE(splitter.questions.empty());
  EXPECT_EQ(test::FileNames(tmp.Path() / "vols"),
            (std::vector<std::string>{"disc_#1.vol", "disc_#2.vol", "disc_#3.vol"}));
  EXPECT_GT(fs::file_size(tmp.File("vols/disc_#1.vol")), 2 * kGiB - 8192);
  EXPECT_LE(fs::file_size(tmp.File("vols/disc_#1.vol")), 2 * kGiB - 8192 + 64);

  ScriptedUser restorer;
  const auto restored = test::RunJob(
      test::RestoreJob(TMethod::SingleFile, tmp.File("vols/disc_#1.vol"), tmp.Dir() + "back/"),
      restorer);
  ASSERT_EQ(restored.resultCode, kResultNone);
  EXPECT_EQ(restored.jobState, kJobComplete);
  EXPECT_TRUE(restorer.questions.empty());
  ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(tmp.File("back/disc.img"))), kSize);
  EXPECT_EQ(Checksum(tmp.File("back/disc.img")), Checksum(source));
}

class RealFat32 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FreeBytes(tmp_.Path()) < 10 * kGiB)
      GTEST_SKIP() << "needs 10 GiB free for the FAT32 image and a restore";
    disk_ = std::make_unique<test::MountedDisk>(
        test::MountedDisk::Fat32(tmp_.Path() / "fat", 5 * kGiB));
    if (!disk_->Mounted()) GTEST_SKIP() << disk_->Why();
    source_ = tmp_.File("image.bin");
    MakeSparseSource(source_, kSize);
  }
  void TearDown() override { disk_.reset(); }

  static constexpr std::int64_t kSize = 4 * kGiB + kGiB / 2;
  TempDir tmp_;
  std::unique_ptr<test::MountedDisk> disk_;
  std::string source_;
};

TEST_F(RealFat32, VolumesAreKeptUnderFourGigabytesAndTheUserIsToldOnce) {
  // Single-File, Automatic: the disk would take a volume of 5 GiB, its
  // filesystem no file past 4 GiB - 1.
  ScriptedUser splitter;
  splitter.fallback = TAnswer::Ok;
  const auto split = test::RunJob(
      test::SplitJob(TMethod::SingleFile, source_, disk_->Dir() + "image.vol", "Automatic"),
      splitter);
  ASSERT_EQ(split.resultCode, kResultNone);
  ASSERT_EQ(split.jobState, kJobComplete);
  ASSERT_EQ(splitter.questions.size(), 1u);
  EXPECT_EQ(splitter.questions[0].text, kFat32Notice);
  const std::vector<std::string> volumes = {disk_->Dir() + "image_#1.vol",
                                            disk_->Dir() + "image_#2.vol"};
  EXPECT_EQ(test::FileNames(disk_->Dir()),
            (std::vector<std::string>{"image_#1.vol", "image_#2.vol"}));
  EXPECT_LE(fs::file_size(volumes[0]), 4294967295u);
  EXPECT_GT(fs::file_size(volumes[0]), 4294967295u - 8192 - 64) << "as many whole blocks as fit";
  EXPECT_EQ(DataChecksum(volumes), Checksum(source_));

  // The set restores onto the real filesystem, byte for byte.
  fs::create_directories(tmp_.Path() / "back");
  ScriptedUser restorer;
  const auto restored = test::RunJob(
      test::RestoreJob(TMethod::SingleFile, volumes[0], tmp_.Dir() + "back/"), restorer);
  ASSERT_EQ(restored.jobState, kJobComplete);
  EXPECT_EQ(Checksum(tmp_.File("back/image.bin")), Checksum(source_));
}

TEST_F(RealFat32, MultiFileVolumesToo) {
  // Custom volumes of 5 GiB would pass the largest file: kept under it.
  ScriptedUser splitter;
  splitter.fallback = TAnswer::Ok;
  const auto split = test::RunJob(
      test::SplitJob(TMethod::MultiFile, source_, disk_->Dir() + "image.vol", "Custom", 655360),
      splitter);
  ASSERT_EQ(split.resultCode, kResultNone);
  ASSERT_EQ(split.jobState, kJobComplete);
  ASSERT_FALSE(splitter.questions.empty());
  EXPECT_EQ(splitter.questions[0].text, kFat32Notice);
  const std::vector<std::string> volumes = {disk_->Dir() + "image1.vol",
                                            disk_->Dir() + "image2.vol"};
  EXPECT_EQ(test::FileNames(disk_->Dir()), (std::vector<std::string>{"image1.vol", "image2.vol"}));
  EXPECT_LE(fs::file_size(volumes[0]), 4294967295u);
  EXPECT_EQ(DataChecksum(volumes), Checksum(source_));
}

}  // namespace
}  // namespace corvelle::engine
