/*
 * Exercises the system's file layer on real files in a fresh temporary directory for each test or
 * table case. Outputs are created either exclusively or as replacements, and the tests look at
 * both the returned status and what is left on disk afterwards, since a refused call must leave
 * existing files as they were. Pending files go through creation, writing and then naming or
 * discarding, once on the system's filesystem and once on a wrapper that falls back to hidden
 * names. The remaining tests cover path helpers, locks, the page cache, drive figures and packed
 * DOS times.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

using test::TempDir;

TEST(SystemFiles, CreateWriteReadSeekTruncate) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string path = dir.File("f.bin");
  {
    auto f = fs.CreateOutput(path, CreateMode::Exclusive, {}).file;
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Write("hello world", 11), 11);
    // Truncating must also bring the write position back to 5. The next byte then lands right
    // behind "hello" and the file is 6 bytes long; a position left at 11 would make it 12 bytes
    // with a gap.
    EXPECT_TRUE(f->Truncate(5));
    EXPECT_EQ(f->Write("!", 1), 1);
    EXPECT_TRUE(f->Close());
  }
  EXPECT_TRUE(fs.FileExists(path));
  EXPECT_FALSE(fs.FileExists(dir.Dir()));
  EXPECT_TRUE(fs.DirectoryExists(dir.Dir()));
  EXPECT_EQ(fs.FileSize(path), 6);
  auto r = fs.OpenRead(path);
  ASSERT_TRUE(r);
  char buf[8] = {};
  ASSERT_TRUE(r->SeekFromEnd(3));
  // Eight bytes are asked for but only three are left, so the read comes back short instead of
  // failing.
  EXPECT_EQ(r->Read(buf, 8), 3);
  EXPECT_EQ(std::string(buf, 3), "lo!");
  // The identity by name and the one from the open file must agree, or an output could not be
  // recognised as one of the inputs.
  EXPECT_EQ(fs.Identity(path), r->Identity());
  EXPECT_FALSE(fs.OpenRead(dir.Dir())) << "a directory is not a file to read";
  EXPECT_FALSE(fs.OpenRead(dir.File("missing")));
  // A FIFO without a writer is refused at once rather than waited on.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // FileExists accepts anything that is no directory, so a true result does not promise that
  // OpenRead succeeds.
  EXPECT_TRUE(fs.FileExists(dir.File("fifo")));
  EXPECT_FALSE(fs.OpenRead(dir.File("fifo")));
  // Nor is a FIFO created over, with or without a reader: a volume or a
  // restored file is a regular file, and the open must not wait.
  EXPECT_EQ(fs.CreateOutput(dir.File("fifo"), CreateMode::Replace, {}).status,
            CreateStatus::NotRegular);
  // O_NONBLOCK lets this end open without a writer. With a reader present, opening the pipe for
  // writing would succeed, so the refusal below has to come from the file's type and not from a
  // failed open.
  const int reader = ::open(dir.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(fs.CreateOutput(dir.File("fifo"), CreateMode::Replace, {}).status,
            CreateStatus::NotRegular);
  ::close(reader);
}

// What stands at an output's name, and what each mode does with it. Nothing
// is ever written outside the name itself: not through a link, not into an
// input, not into a file another job has locked.
TEST(SystemFiles, CreateOutputNeverWritesThroughALinkOrIntoAnInput) {
  enum class Put {
    Nothing,
    File,
    DanglingLink,
    LinkToFile,
    HardLinkToFile,
    HardLinkToInput,
    Input,
    LockedFile,
    Fifo,
    Directory
  };
  // One row of the table: what is put at the output's name, the mode used and the status expected.
  // A file is handed back only with Created.
  struct Case {
    const char* what;
    Put put;
    CreateMode mode;
    CreateStatus status;
  };
  const Case cases[] = {
      {"secure, free name", Put::Nothing, CreateMode::Exclusive, CreateStatus::Created},
      {"secure, a file", Put::File, CreateMode::Exclusive, CreateStatus::Exists},
      {"secure, a dangling link", Put::DanglingLink, CreateMode::Exclusive, CreateStatus::Exists},
      {"secure, a link to a file", Put::LinkToFile, CreateMode::Exclusive, CreateStatus::Exists},
      {"secure, a pipe", Put::Fifo, CreateMode::Exclusive, CreateStatus::Exists},
      {"overwrite, free name", Put::Nothing, CreateMode::Replace, CreateStatus::Created},
      {"overwrite, a file", Put::File, CreateMode::Replace, CreateStatus::Created},
      {"overwrite, a dangling link", Put::DanglingLink, CreateMode::Replace, CreateStatus::Created},
      {"overwrite, a link to a file", Put::LinkToFile, CreateMode::Replace, CreateStatus::Created},
      {"secure, a hard link to a file elsewhere", Put::HardLinkToFile, CreateMode::Exclusive,
       CreateStatus::Exists},
      {"overwrite, a hard link to a file elsewhere", Put::HardLinkToFile, CreateMode::Replace,
       CreateStatus::Created},
      {"overwrite, the input", Put::Input, CreateMode::Replace, CreateStatus::IsInput},
      {"overwrite, a hard link to the input", Put::HardLinkToInput, CreateMode::Replace,
       CreateStatus::IsInput},
      {"overwrite, a file locked by another job", Put::LockedFile, CreateMode::Replace,
       CreateStatus::Locked},
      {"overwrite, a pipe", Put::Fifo, CreateMode::Replace, CreateStatus::NotRegular},
      {"overwrite, a directory", Put::Directory, CreateMode::Replace, CreateStatus::NotRegular},
  };
  FileSystem& fs = SystemFileSystem();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string out = dir.File("out.vol");
    const std::string elsewhere = dir.File("elsewhere");
    const std::string input = dir.File("input");
    test::WriteFile(input, std::string("input bytes"));
    test::WriteFile(dir.File("target"), std::string("target bytes"));
    // Stays -1 except in the locked case, so the close further down runs only when there is a lock
    // to give up.
    int lockFd = -1;
    switch (c.put) {
      case Put::Nothing:
        break;
      case Put::File:
        test::WriteFile(out, std::string("old bytes"));
        break;
      case Put::DanglingLink:
        // The link's target does not exist. If the create followed the link, "elsewhere" would
        // appear, which is checked at the end of each case.
        ASSERT_EQ(::symlink(elsewhere.c_str(), out.c_str()), 0);
        break;
      case Put::LinkToFile:
        ASSERT_EQ(::symlink(dir.File("target").c_str(), out.c_str()), 0);
        break;
      case Put::HardLinkToFile:
        // The output's name and "target" are now one file with two names. Replacing must give the
        // name a new file, because emptying the old one in place would also destroy the target's
        // bytes.
        ASSERT_EQ(::link(dir.File("target").c_str(), out.c_str()), 0);
        break;
      case Put::HardLinkToInput:
        ASSERT_EQ(::link(input.c_str(), out.c_str()), 0);
        break;
      case Put::Input:
        break;
      case Put::LockedFile:
        test::WriteFile(out, std::string("old bytes"));
        // A flock lock belongs to the open file description, so this separate open conflicts with
        // the one in CreateOutput just as another process would. The descriptor must stay open
        // until the call has returned.
        lockFd = ::open(out.c_str(), O_RDONLY);
        ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
        break;
      case Put::Fifo:
        ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
        break;
      case Put::Directory:
        std::filesystem::create_directory(out);
        break;
    }
    // The Input case passes the input's own path; the other cases use "out.vol", with whatever the
    // switch has put there.
    const std::string path = c.put == Put::Input ? input : out;
    // The input is recognised by identity and not by name, which is how the hard link in the
    // HardLinkToInput case is caught although its path differs.
    const auto inputId = fs.Identity(input);
    ASSERT_TRUE(inputId);
    CreatedFile created = fs.CreateOutput(path, c.mode, std::span(&*inputId, 1));
    EXPECT_EQ(created.status, c.status);
    EXPECT_EQ(created.file != nullptr, c.status == CreateStatus::Created);
    if (created.file) {
      // Whatever stood at the name before, the new file starts empty.
      EXPECT_EQ(created.file->Size(), 0);
      EXPECT_EQ(created.file->Write("new", 3), 3);
      EXPECT_TRUE(created.file->Close());
      // lstat looks at the name itself. With stat, a link that was left in place and written
      // through would also pass as a regular file.
      struct stat st {};
      ASSERT_EQ(::lstat(out.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "a new file takes the link's name";
      EXPECT_EQ(test::ReadText(out), "new");
    }
    if (lockFd >= 0) ::close(lockFd);
    // Nothing else changed.
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_EQ(test::ReadText(input), "input bytes");
    EXPECT_EQ(test::ReadText(dir.File("target")), "target bytes");
    // A refused create must not have emptied the file on its way to the refusal.
    if (c.status != CreateStatus::Created && c.put == Put::File) {
      EXPECT_EQ(test::ReadText(out), "old bytes");
    }
    if (c.put == Put::LockedFile) {
      EXPECT_EQ(test::ReadText(out), "old bytes");
    }
  }
}

// A pending file takes its name only when named, and only while what it
// was written under still is that file; nothing at a hidden name is written
// through. On filesystems with O_TMPFILE it has no name at all until then.
TEST(SystemFiles, APendingFileTakesItsNameOnlyAsTheFileItWrote) {
  struct Case {
    const char* what;
    bool atHiddenName;  // a hard link to a file elsewhere put at the hidden name first
    bool swapHidden;    // another program replaces the hidden name while it is written
    CreateMode mode;
    // What NamePending is expected to return: 0 when the file got its name, otherwise an errno
    // value. ESTALE means that the hidden name no longer leads to the file that was written.
    int named;
  };
  const Case cases[] = {
      {"secure", false, false, CreateMode::Exclusive, 0},
      {"overwrite", false, false, CreateMode::Replace, 0},
      {"a hard link at the hidden name", true, false, CreateMode::Replace, 0},
      {"the hidden name replaced meanwhile", false, true, CreateMode::Replace, ESTALE},
  };
  // The system's own pending files, and those of a filesystem without unnamed
  // files (the base class's hidden names, as every other filesystem has them).
  struct NamedOnly final : public FileSystem {
    // The overrides below forward to the real filesystem. The pending-file calls are not
    // overridden, so the base class's versions run on top of these.
    FileSystem& real = SystemFileSystem();
    std::unique_ptr<File> OpenRead(const std::string& p) override { return real.OpenRead(p); }
    CreatedFile CreateOutput(const std::string& p, CreateMode m,
                             std::span<const FileIdentity> in) override {
      return real.CreateOutput(p, m, in);
    }
    int MoveIntoPlace(const std::string& f, const std::string& t, CreateMode m) override {
      return real.MoveIntoPlace(f, t, m);
    }
    std::optional<FileIdentity> EntryIdentity(const std::string& p) override {
      return real.EntryIdentity(p);
    }
    bool FileExists(const std::string& p) override { return real.FileExists(p); }
    bool DirectoryExists(const std::string& p) override { return real.DirectoryExists(p); }
    std::int64_t FileSize(const std::string& p) override { return real.FileSize(p); }
    std::optional<std::time_t> LastWriteTime(const std::string& p) override {
      return real.LastWriteTime(p);
    }
    std::optional<FileIdentity> Identity(const std::string& p) override { return real.Identity(p); }
    bool Remove(const std::string& p) override { return real.Remove(p); }
    std::int64_t DriveCapacity(const std::string& p) override { return real.DriveCapacity(p); }
    std::int64_t DriveFreeBytes(const std::string& p) override { return real.DriveFreeBytes(p); }
    std::optional<std::int64_t> LargestFileSize(const std::string& p) override {
      return real.LargestFileSize(p);
    }
    // Returns at once, so no wait in the base class can slow the test.
    void Sleep(std::int32_t) override {}
  } namedOnly;
  // The cast gives both elements the same pointer type, which the braced list needs.
  for (FileSystem* fs : {&SystemFileSystem(), static_cast<FileSystem*>(&namedOnly)}) {
    for (const auto& c : cases) {
      const bool unnamed = fs == &SystemFileSystem();
      SCOPED_TRACE(std::string(c.what) + (unnamed ? ", system" : ", hidden names"));
      TempDir dir;
      const std::string final = dir.File("a.bin");
      const std::string hidden = HiddenPathFor(final);
      test::WriteFile(dir.File("victim"), std::string("victim bytes"));
      if (c.atHiddenName) {
        // If CreatePending opened this entry for writing, the bytes would end up in "victim",
        // whose contents are checked at the end of the case.
        ASSERT_EQ(::link(dir.File("victim").c_str(), hidden.c_str()), 0);
      }
      PendingFile pending = fs->CreatePending(final);
      ASSERT_EQ(pending.status, CreateStatus::Created);
      ASSERT_EQ(pending.file->Write("restored", 8), 8);
      // Looked up on disk and not assumed, because the system can use an unnamed file only where
      // the filesystem supports O_TMPFILE.
      const bool hasName = std::filesystem::exists(hidden);
      if (c.swapHidden && hasName) {
        // Removing and writing anew puts a different file at the same path, while the pending file
        // stays open without a name.
        std::filesystem::remove(hidden);
        test::WriteFile(hidden, std::string("swapped"));
      }
      const int named = fs->NamePending(pending, final, c.mode);
      // Only a hidden name can be swapped; an unnamed file has none.
      EXPECT_EQ(named, c.swapHidden && hasName ? c.named : 0);
      if (named == 0) {
        EXPECT_TRUE(pending.file->Close());
        EXPECT_EQ(test::ReadText(final), "restored");
      } else {
        // Discarding has to notice that the hidden name now belongs to another file and must not
        // remove it.
        fs->DiscardPending(pending);
        EXPECT_FALSE(std::filesystem::exists(final));
        EXPECT_EQ(test::ReadText(hidden), "swapped") << "another's file keeps its name";
        // The swapped file was left alone on purpose, so the test clears it away itself before the
        // last check.
        std::filesystem::remove(hidden);
      }
      EXPECT_EQ(test::ReadText(dir.File("victim")), "victim bytes");
      // This includes the hard link planted at the hidden name: its entry must be gone, while
      // "victim" keeps its bytes.
      EXPECT_FALSE(std::filesystem::exists(hidden)) << "no hidden name stays";
    }
  }
}

// A file name on Linux can have at most 255 bytes. The hidden name adds at least a leading dot, so
// the longest names have to be shortened, and it stays in the same directory so that a rename can
// put the file in place.
TEST(SystemFiles, HiddenNamesFitWhereTheirFileNameFits) {
  for (const std::size_t length : {1u, 200u, 240u, 241u, 248u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const std::string hidden = FileNamePart(HiddenPathFor("/d/" + name));
    EXPECT_LE(hidden.size(), 255u);
    EXPECT_EQ(hidden.front(), '.');
    EXPECT_EQ(DirectoryPart(HiddenPathFor("/d/" + name)), "/d");
  }
  // Two long names that share their first 230 bytes keep apart.
  const std::string common(230, 'c');
  // Both names are 250 bytes long and differ only in the last 20. Simply cutting them off after
  // the shared part would give two pending files the same hidden name.
  EXPECT_NE(HiddenPathFor("/d/" + common + std::string(20, 'x')),
            HiddenPathFor("/d/" + common + std::string(20, 'y')));
}

TEST(SystemFiles, AnOutputsLockOutlivesItsFileWhileHeld) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string path = dir.File("v.vol");
  CreatedFile first = fs.CreateOutput(path, CreateMode::Replace, {});
  ASSERT_TRUE(first.file);
  // The hold is separate from the file object and keeps the lock after Close, so the name stays
  // guarded until the hold is released.
  auto hold = first.file->HoldLock();
  ASSERT_TRUE(hold);
  ASSERT_TRUE(first.file->Close());
  EXPECT_EQ(fs.CreateOutput(path, CreateMode::Replace, {}).status, CreateStatus::Locked);
  // Releasing the hold is the only change between the two calls, so it alone turns Locked into
  // Created.
  hold.reset();
  EXPECT_EQ(fs.CreateOutput(path, CreateMode::Replace, {}).status, CreateStatus::Created);
}

TEST(SystemFiles, APageCacheTestSaysWhetherEveryByteOfTheRangeIsCached) {
  TempDir dir;
  const std::string path = dir.File("cached.bin");
  test::WriteFile(path, std::string(1 << 20, 'c'));
  auto file = SystemFileSystem().OpenRead(path);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->InPageCache(0, 1 << 20));  // just written
  EXPECT_TRUE(file->InPageCache(12345, 100));
  // An empty range and a negative offset both count as not cached.
  EXPECT_FALSE(file->InPageCache(0, 0));
  EXPECT_FALSE(file->InPageCache(-1, 10));
  // Written out and dropped, it is not (a filesystem in memory keeps it).
  struct statfs where {};
  ASSERT_EQ(::statfs(path.c_str(), &where), 0);
  if (where.f_type == TMPFS_MAGIC) return;
  // The kernel does not drop dirty pages on this advice, so the data must be written out first. In
  // the next call, a length of 0 means up to the end of the file.
  ASSERT_EQ(::fdatasync(file->Descriptor()), 0);
  ASSERT_EQ(::posix_fadvise(file->Descriptor(), 0, 0, POSIX_FADV_DONTNEED), 0);
  EXPECT_FALSE(file->InPageCache(0, 1 << 20));
  EXPECT_FALSE(file->InPageCache(512 * 1024, 100));
}

TEST(SystemFiles, MoveIntoPlace) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string from = dir.File(".part");
  const std::string to = dir.File("final");
  // Secure: any entry at the name, a dangling link included, stops the move.
  test::WriteFile(from, std::string("new"));
  ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), to.c_str()), 0);
  // The result is an errno value, with 0 for success.
  EXPECT_EQ(fs.MoveIntoPlace(from, to, CreateMode::Exclusive), EEXIST);
  // A refused move leaves the source in place, so the finished data is not lost and the move can
  // be tried again.
  EXPECT_TRUE(std::filesystem::exists(from));
  // Overwrite: the link itself is replaced.
  EXPECT_EQ(fs.MoveIntoPlace(from, to, CreateMode::Replace), 0);
  // The link's old target was not created, so the move went to the name and not through the link.
  EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
  EXPECT_EQ(test::ReadText(to), "new");
  test::WriteFile(from, std::string("again"));
  // An exclusive move needs a free name, so the result of the last move is removed first.
  std::filesystem::remove(to);
  EXPECT_EQ(fs.MoveIntoPlace(from, to, CreateMode::Exclusive), 0);
  EXPECT_EQ(test::ReadText(to), "again");
  EXPECT_FALSE(std::filesystem::exists(from));
}

TEST(SystemFiles, EntryNamesListAFolderUpToTheirLimit) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  test::WriteFile(dir.File("a"), std::string("1"));
  test::WriteFile(dir.File(".hidden"), std::string("2"));
  std::filesystem::create_directory(dir.Path() / "sub");
  // The limit equals the number of entries, so it is inclusive. Hidden files and folders count
  // towards it, while "." and ".." are neither counted nor listed.
  auto names = fs.EntryNames(dir.Dir(), 3);
  ASSERT_TRUE(names);
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a", "sub"}));
  // With three entries and a limit of 2 there is no result at all, not a shortened list.
  EXPECT_FALSE(fs.EntryNames(dir.Dir(), 2)) << "more names than the limit";
  EXPECT_FALSE(fs.EntryNames(dir.File("a"), 10)) << "not a folder";
  EXPECT_FALSE(fs.EntryNames(dir.File("gone"), 10));
}

TEST(SystemFiles, DriveOfAPath) {
  TempDir dir;
  // The path does not exist yet, so the figures are those of the filesystem that would hold it.
  const DriveInfo here = QueryDrive(dir.File("not/yet/there.vol"));
  EXPECT_GT(here.capacity, 0);
  EXPECT_GE(here.freeBytes, 0);
  EXPECT_LE(here.freeBytes, here.capacity);
  // A relative or empty path names no filesystem, and -1 tells that apart from a full drive with 0
  // bytes free.
  EXPECT_EQ(QueryDrive("relative/path").capacity, -1);
  EXPECT_EQ(QueryDrive("").freeBytes, -1);
}

TEST(SystemFiles, ExecutablePath) {
  EXPECT_NE(ExecutablePath().find("platform_tests"), std::string::npos);
  // The trailing slash lets a file name be appended directly.
  EXPECT_TRUE(ExecutableDirectory().ends_with("/"));
}

TEST(DosTime, PacksLocalTime) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;  // March
  t.tm_mday = 15;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 31;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  const std::time_t moment = std::mktime(&t);
  const std::int32_t packed = DosDateTime(moment);
  // The year counts from 1980, so 2024 is stored as 44, and seconds are stored halved, so 31
  // becomes 15. Unpacking gives 30 seconds, one less than the moment that went in.
  EXPECT_EQ(packed, static_cast<std::int32_t>((44u << 25) | (3u << 21) | (15u << 16) | (13u << 11) |
                                              (45u << 5) | 15u));
  // Two-second resolution.
  EXPECT_EQ(FromDosDateTime(packed), moment - 1);

  // 2044 - 1980 = 64, and 64 << 25 is 2^31, the sign bit of the 32-bit result.
  t.tm_year = 2044 - 1900;
  EXPECT_LT(DosDateTime(std::mktime(&t)), 0) << "from 2044 on the packed value is negative";
  // A year before 1980 cannot be stored in the packed form and gives -1.
  t.tm_year = 1979 - 1900;
  EXPECT_EQ(DosDateTime(std::mktime(&t)), -1);
}

}  // namespace
}  // namespace corvelle::platform
