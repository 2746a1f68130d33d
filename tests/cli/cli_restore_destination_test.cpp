// Where a restore from the terminal puts its file: a DESTDIR that does not
// exist is made, and --keep-time gives the file the age its records carry.
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/cli/cli_process.h"
#include "tests/support/local_moment.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// If stat fails, the zeroed struct makes this return 0 after the failed check, so the caller still
// compares a defined value.
[[maybe_unused]] std::time_t ModifiedAt(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

// Sets the access time along with the modification time. A failed ASSERT leaves only this
// function; the calling test goes on.
void SetModified(const std::string& path, std::time_t moment) {
  const struct utimbuf times { moment, moment };
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

// A set of two volumes of a source last written at `written`.
std::string SplitSource(const TempDir& dir, std::time_t written) {
  // 20000 bytes at two blocks of 8192 per volume make 16384 bytes in volume 1 and 3616 in volume
  // 2.
  const std::string source = dir.File("data.bin");
  WriteFile(source, PatternBytes(20000));
  // This has to come after the write, which sets the time anew, and before the split, which
  // records it.
  SetModified(source, written);
  fs::create_directory(dir.Path() / "out");
  const CliResult split =
      RunCli({"split", source, dir.File("out") + "/", "-s", "custom", "-b", "2"});
  // EXPECT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(split.status, 0) << split.err;
  return dir.File("out/data_#1.vol");
}

TEST(CliRestoreDestination, AMissingDirectoryIsMadeWithItsParents) {
  TempDir dir;
  const std::string volume = SplitSource(dir, std::time(nullptr));
  const std::string destination = dir.File("new/deeper/back");
  const CliResult restore = RunCli({"restore", volume, destination});
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(ReadFile(destination + "/data.bin"), ReadFile(dir.File("data.bin")));
}

// The input is no volume, so the restore must fail. Checking the outer "made" covers "here" inside
// it too.
TEST(CliRestoreDestination, ARestoreThatFailsTakesBackTheDirectoriesItMade) {
  TempDir dir;
  const std::string plain = dir.File("plain.txt");
  WriteFile(plain, std::string("not a volume at all"));
  const CliResult restore = RunCli({"restore", plain, dir.File("made/here")});
  EXPECT_EQ(restore.status, 1);
  EXPECT_FALSE(fs::exists(dir.Path() / "made"));
}

// The file is first a parent in the destination path, then the destination itself. Both give
// status 2, where a source that is no volume gives 1.
TEST(CliRestoreDestination, AFileInTheWayIsBadInput) {
  TempDir dir;
  const std::string volume = SplitSource(dir, std::time(nullptr));
  WriteFile(dir.File("afile"), std::string("x"));
  const CliResult restore = RunCli({"restore", volume, dir.File("afile/back")});
  EXPECT_EQ(restore.status, 2);
  EXPECT_EQ(restore.err, "corvelle-cli: cannot create directory '" + dir.File("afile/back") +
                             "': Not a directory\n")
      << restore.err;
  const CliResult onFile = RunCli({"restore", volume, dir.File("afile")});
  EXPECT_EQ(onFile.status, 2);
  EXPECT_NE(onFile.err.find(dir.File("afile")), std::string::npos) << onFile.err;
}

// Halving drops an odd second: 30 / 2 = 15 gives back 30, but 59 / 2 = 29 gives back 58. The
// second case therefore expects a time one second before the one written.
TEST(CliRestoreDestination, KeepTimeTakesTheRecordedAgeToTwoSeconds) {
  struct Case {
    std::time_t written;
    std::time_t restored;  // the record holds seconds / 2
  };
  const Case cases[] = {
      {LocalMoment(2020, 5, 17, 10, 20, 30), LocalMoment(2020, 5, 17, 10, 20, 30)},
      {LocalMoment(1999, 12, 31, 23, 59, 59), LocalMoment(1999, 12, 31, 23, 59, 58)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string volume = SplitSource(dir, c.written);
    // Each restore gets a directory of its own, so the second does not meet the file the first one
    // made.
    const CliResult kept = RunCli({"restore", volume, dir.File("kept"), "--keep-time"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(ModifiedAt(dir.File("kept/data.bin")), c.restored);
    // Off by default: the file keeps the time of its writing.
    const CliResult plain = RunCli({"restore", volume, dir.File("plain")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The sources are dated years back, so an hour's margin is enough to tell the time of writing
    // from the recorded one.
    EXPECT_GT(ModifiedAt(dir.File("plain/data.bin")), c.written + 3600);
  }
}

}  // namespace
}  // namespace corvelle::test
