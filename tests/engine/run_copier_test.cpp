// The run copier and the byte observer that checksums hang on.
#include "engine/run_copier.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/checksum.h"
#include "engine/queue_hand_over.h"
#include "engine/split_support.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr std::int64_t kBlock = 8192;

// Rebuilds a file from what an observer was shown.
struct ImageObserver final : TByteObserver {
  std::vector<char> image;
  void Bytes(std::int64_t offset, const char* data, std::int64_t count) override {
    ASSERT_EQ(offset, static_cast<std::int64_t>(image.size())) << "in order, no gap";
    image.insert(image.end(), data, data + count);
  }
};

TEST(RunCopier, CopiesInsideTheSystemWhereSharedElseThroughTheBuffer) {
  TempDir dir;
  const auto bytes = test::PatternBytes(3 * 1024 * 1024 + 5);
  test::WriteFile(dir.File("src"), bytes);
  platform::FileSystem& sys = platform::SystemFileSystem();
  // A target said to share takes the run inside the system (a copy where the
  // filesystem cannot share), unless an observer must see the bytes.
  for (const auto& [watched, shared] :
       {std::pair{false, true}, std::pair{true, true}, std::pair{false, false}}) {
    SCOPED_TRACE(std::string(watched ? "watched" : "not watched") +
                 (shared ? ", shared" : ", copied"));
    auto source = sys.OpenRead(dir.File("src"));
    auto target = sys.CreateOutput(dir.File("dst"), platform::CreateMode::Replace, {}).file;
    ImageObserver seen;
    TRunCopier copier;
    // Two runs at explicit offsets, the second past the source's end.
    const TRunResult first =
        copier.Copy({*source, 0, watched ? &seen : nullptr}, {*target, 0, shared}, 2 * 1024 * 1024);
    EXPECT_EQ(first.read, 2 * 1024 * 1024);
    EXPECT_EQ(first.stored, first.read);
    EXPECT_FALSE(first.sourceShort || first.targetShort);
    const TRunResult second = copier.Copy({*source, first.read, watched ? &seen : nullptr},
                                          {*target, first.stored, shared}, 2 * 1024 * 1024);
    EXPECT_EQ(second.read, static_cast<std::int64_t>(bytes.size()) - first.read);
    EXPECT_TRUE(second.sourceShort) << "the source ended";
    EXPECT_FALSE(second.targetShort);
    ASSERT_TRUE(target->Close());
    EXPECT_EQ(test::ReadFile(dir.File("dst")), bytes);
    if (watched) {
      EXPECT_EQ(seen.image, bytes) << "the observer saw every byte read, in order";
    }
  }
}

TEST(RunCopier, AFileThatMustSeeTheBytesGetsThemThroughTheBuffer) {
  // A wrapper cannot take an in-system copy: the copier reads and writes.
  struct Counting final : test::ForwardingFile {
    using ForwardingFile::ForwardingFile;
    int writes = 0;
    std::int64_t Write(const void* b, std::int64_t n) override {
      ++writes;
      return real_->Write(b, n);
    }
  };
  TempDir dir;
  const auto bytes = test::PatternBytes(5 * kBlock + 3);
  test::WriteFile(dir.File("src"), bytes);
  auto source = platform::SystemFileSystem().OpenRead(dir.File("src"));
  Counting target(platform::SystemFileSystem()
                      .CreateOutput(dir.File("dst"), platform::CreateMode::Replace, {})
                      .file);
  TRunCopier copier;
  const TRunResult moved = copier.Copy({*source, 0}, {target, 0, true}, 5 * kBlock + 3);
  EXPECT_EQ(moved.stored, 5 * kBlock + 3);
  EXPECT_GT(target.writes, 0);
  ASSERT_TRUE(target.Close());
  EXPECT_EQ(test::ReadFile(dir.File("dst")), bytes);
}

TEST(RunCopier, APartlyStoredRunIsCutBackToItsWholeBlocks) {
  // A disk that takes 2 blocks and 1000 bytes of a 6-block run, then room
  // for the record: the volume keeps 2 blocks and its record, like a
  // block-by-block copy.
  TempDir dir;
  fs::create_directories(dir.Path() / "drive");
  fs::create_directories(dir.Path() / "shelf");
  const std::string record = ":s:1:1:49152:1:src:0:22";  // any text of record form
  test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 100000000);
  const auto bytes = test::PatternBytes(6 * kBlock);
  test::WriteFile(dir.File("src"), bytes);
  {
    auto source = platform::SystemFileSystem().OpenRead(dir.File("src"));
    const std::string path = (dir.Path() / "drive" / "v.vol").string();
    TVolumeWriter writer(drive, path, record);
    TSplitJob job;
    job.SecureMode = false;
    TJobShared shared;
    test::ScriptedUser user;
    TQueueHandOver handOver;
    TJobContext ctx(job, shared, user, handOver, drive);
    ASSERT_EQ(writer.Open(ctx, std::nullopt), TVolumeOpen::Opened);
    drive.FailWritesAfter(2 * kBlock + 1000);
    TRunCopier copier;
    const TRunResult moved = writer.AppendRun(copier, *source, 0, 6 * kBlock, true);
    EXPECT_TRUE(moved.targetShort);
    EXPECT_EQ(moved.stored, 2 * kBlock + 1000);
    EXPECT_EQ(writer.DataLength(), 2 * kBlock) << "a partly stored block is no data";
    drive.FailWritesAfter(1 << 30);  // room again for the record
    ASSERT_TRUE(writer.Finish());

    const auto volume = test::ReadFile(path);
    std::vector<char> expected(bytes.begin(), bytes.begin() + 2 * kBlock);
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(volume, expected);
  }
}

}  // namespace
}  // namespace corvelle::engine
