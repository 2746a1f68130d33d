// A split from a stream that hands its bytes out in uneven pieces: the set
// equals a split of a file of the same bytes, name and age; a stream that
// fails leaves its volumes without records and names them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/job.h"
#include "engine/volume_format.h"
#include "platform/clock.h"
#include "tests/support/job_builders.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

// Bytes in pieces of `piece` bytes, as a pipe hands out what its writer
// wrote; after `failAt` bytes a read fails with EIO.
class PieceStream final : public platform::File {
 public:
  PieceStream(std::vector<char> bytes, std::int64_t piece, std::int64_t failAt)
      : bytes_(std::move(bytes)), piece_(piece), failAt_(failAt) {}
  // Gives the smallest of what is asked, one piece, what is left and what remains before the
  // failure. At the end of the bytes that is 0, which is how the end of a stream shows.
  std::int64_t Read(void* buffer, std::int64_t count) override {
    // Tested before the end of the bytes, and the minimum below stops at failAt_ too. With failAt_
    // at 57444 and at_ at 57000, a read gives at most 444 bytes and the next one fails.
    if (at_ >= failAt_) {
      error_ = EIO;
      return -1;
    }
    const std::int64_t left = static_cast<std::int64_t>(bytes_.size()) - at_;
    const std::int64_t n = std::min({count, piece_, left, failAt_ - at_});
    std::memcpy(buffer, bytes_.data() + at_, static_cast<std::size_t>(n));
    at_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { return -1; }
  // Seeking, truncating and asking for the size all fail, as on a pipe, so a split that needed any
  // of them would not pass here.
  bool SeekTo(std::int64_t) override { return false; }
  bool SeekFromEnd(std::int64_t) override { return false; }
  bool Truncate(std::int64_t) override { return false; }
  std::int64_t Size() override { return -1; }
  std::optional<platform::FileIdentity> Identity() override { return std::nullopt; }
  bool Flush() override { return true; }
  bool Close() override { return true; }
  int LastError() const override { return error_; }

 private:
  std::vector<char> bytes_;
  std::int64_t piece_, failAt_, at_ = 0;
  int error_ = 0;
};

class StreamSystem final : public test::ForwardingSystem {
 public:
  // Without a failure point the limit is INT64_MAX, which at_ cannot reach.
  StreamSystem(std::vector<char> bytes, std::int64_t piece, std::int64_t failAt = INT64_MAX)
      : bytes_(std::move(bytes)), piece_(piece), failAt_(failAt) {}
  // Every call starts a new stream at the first byte, with its own copy of the bytes, whatever
  // name is asked for.
  std::unique_ptr<platform::File> OpenStream(const std::string&) override {
    return std::make_unique<PieceStream>(bytes_, piece_, failAt_);
  }

 private:
  std::vector<char> bytes_;
  std::int64_t piece_, failAt_;
};

// The packed DOS form counts seconds in twos; an even second can be stored exactly.
constexpr std::int32_t kAge = 0x5A8E3C21;  // 2025-04-14 07:33:02

// The job itself brings the name and age that a stream cannot supply.
TSplitJob StreamJob(const std::string& output, const char* method, std::int32_t blocks) {
  TSplitJob job = test::SplitJob(MethodFor(method), "-", output, "Custom", blocks);
  job.Checksum = TChecksumKind::Xxh128;
  job.SourceName = "piped.dat";
  job.FromStream = true;
  job.StreamAge = kAge;
  return job;
}

TEST(StreamSplit, UnevenPiecesGiveTheSetOfAFileOfTheSameBytes) {
  struct Case {
    const char* method;
    std::int32_t blocks;
    std::size_t size;
    std::int64_t piece;
  };
  // The sizes end in a long tail, on a block boundary twice, and one byte past a block. A piece of
  // 777 bytes needs at least eleven reads to fill a block of 8192, while 100000 is more than the
  // whole source.
  const Case cases[] = {
      {"Single-File", 3, 9 * 8192 + 4000, 777},
      {"Single-File", 4, 6 * 8192, 8192 * 3 + 1},
      {"", 2, 6 * 8192, 5000},
      {"", 3, 7 * 8192 + 1, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.size));
    TempDir dir;
    fs::create_directories(dir.Path() / "stream");
    fs::create_directories(dir.Path() / "file");
    const auto bytes = test::PatternBytes(c.size, 5);
    StreamSystem system(bytes, c.piece);
    ScriptedUser user;
    const auto streamed =
        test::RunJob(StreamJob(dir.File("stream/set.vol"), c.method, c.blocks), user, system);
    ASSERT_EQ(streamed.resultCode, kResultNone) << streamed.failureText;
    ASSERT_EQ(streamed.jobState, kJobComplete);

    const std::string source = dir.File("piped.dat");
    test::WriteFile(source, bytes);
    const std::time_t age = *platform::FromDosDateTime(kAge);
    // Set after the bytes are written, because writing would move the time again. The file clock
    // may count from another epoch than the system clock, hence the conversion.
    fs::last_write_time(
        source, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(age)));
    // Starts from the same job so that method, volume size and checksum agree, then takes back the
    // stream's settings. The name now has to come from the path, which is why the file is called
    // piped.dat.
    TSplitJob fromFile = StreamJob(dir.File("file/set.vol"), c.method, c.blocks);
    fromFile.InputPath = source;
    fromFile.FromStream = false;
    fromFile.SourceName.clear();
    ScriptedUser fileUser;
    ASSERT_EQ(test::RunJob(fromFile, fileUser).resultCode, kResultNone);

    const auto names = test::FileNames(dir.Path() / "stream");
    // The loop below walks one list only, so a volume missing from or extra in the other folder
    // has to be caught here.
    ASSERT_EQ(names, test::FileNames(dir.Path() / "file"));
    for (const std::string& name : names)
      EXPECT_TRUE(test::ReadFile(dir.File("stream/" + name)) ==
                  test::ReadFile(dir.File("file/" + name)))
          << name;
  }
}

TEST(StreamSplit, AStreamThatFailsLeavesItsVolumesWithoutRecordsAndNamesThem) {
  TempDir dir;
  // Volumes of two blocks: three are closed when the read fails in the fourth.
  StreamSystem system(test::PatternBytes(20 * 8192), 3000, 7 * 8192 + 100);
  ScriptedUser user;
  const auto outcome = test::RunJob(StreamJob(dir.File("s.vol"), "Single-File", 3), user, system);
  EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
  EXPECT_EQ(outcome.failureText,
            "standard input: Input/output error; s_#1.vol to s_#3.vol have no record");
  // Three volume files stay on the disk, yet the outcome counts none of them as closed.
  EXPECT_EQ(outcome.volumesClosed, 0);
  // The fourth volume, which the seventh block had begun, must be gone.
  EXPECT_EQ(test::FileNames(dir.Path()),
            (std::vector<std::string>{"s_#1.vol", "s_#2.vol", "s_#3.vol"}));
  for (const std::string& name : test::FileNames(dir.Path())) {
    // Exactly two blocks of data: not even part of a record follows them.
    EXPECT_EQ(fs::file_size(dir.Path() / name), 2 * 8192u) << name;
    auto file = platform::SystemFileSystem().OpenRead(dir.File(name));
    EXPECT_NE(ReadVolumeRecord(*file).status, TRecordStatus::Ok) << name;
  }
}

}  // namespace
}  // namespace corvelle::engine
