// The checksum list that splits write and restores check.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/checksum_list.h"
#include "platform/clock.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUser;
using test::TempDir;

constexpr std::int32_t kBlock = 8192;

std::string HashOfFile(platform::FileSystem& system, const std::string& path, TChecksumKind kind) {
  auto file = system.OpenRead(path);
  EXPECT_TRUE(file) << path;
  if (!file) return {};
  std::vector<char> buffer(kBlock);
  return HashWholeFile(*file, kind, buffer.data(), buffer.size()).value_or("");
}

TChecksumList ListAt(const std::string& path, TChecksumKind kind) {
  const TListParse parse = ParseChecksumList(kind, test::ReadText(path));
  EXPECT_TRUE(parse.list) << parse.problem;
  return parse.list.value_or(TChecksumList{});
}

// Four volumes of two blocks (the last shorter) in dir/out, split from dir/src.bin.
struct Split {
  Split(const TempDir& dir, TMethod method, TChecksumKind kind, bool secure = true)
      : method(method) {
    fs::create_directories(dir.Path() / "out");
    source = dir.File("src.bin");
    if (!fs::exists(source)) test::WriteFile(source, test::PatternBytes(7 * kBlock + 1000, 5));
    output = dir.File("out/set.vol");
    job = test::SplitJobOf(method == TMethod::SingleFile, source, output);
    job.Checksum = kind;
    job.SecureMode = secure;
  }
  test::JobOutcome Run(ScriptedUser& user) { return test::RunJob(job, user); }
  std::string Volume(int v) const { return VolumeFileName(output, v, method); }
  std::string Name(int v) const { return fs::path(Volume(v)).filename().string(); }
  std::string List(TChecksumKind kind = TChecksumKind::Xxh128) const {
    return ChecksumListPath(output, kind);
  }

  TMethod method;
  std::string source;
  std::string output;
  TSplitJob job;
};

TEST(SplitChecksums, EitherMethodListsEveryVolumeInOrderOnceTheyAreClosed) {
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    for (const TChecksumKind kind :
         {TChecksumKind::Xxh128, TChecksumKind::Sha256, TChecksumKind::None}) {
      SCOPED_TRACE(std::string(method == TMethod::SingleFile ? "single " : "multi ") +
                   std::string(ChecksumKindText(kind)));
      TempDir dir;
      Split split(dir, method, kind);
      ScriptedUser user;
      EXPECT_EQ(split.Run(user).jobState, kJobComplete);
      EXPECT_TRUE(user.questions.empty());
      if (kind == TChecksumKind::None) {
        EXPECT_EQ(test::FileNames(dir.Path() / "out").size(), 4u) << "no list";
        continue;
      }
      const TChecksumList list = ListAt(split.List(kind), kind);
      ASSERT_EQ(list.entries.size(), 4u);
      for (int v = 1; v <= 4; ++v) {
        EXPECT_EQ(list.entries[v - 1].name, split.Name(v));
        EXPECT_EQ(list.entries[v - 1].hex,
                  HashOfFile(platform::SystemFileSystem(), split.Volume(v), kind));
      }
    }
  }
}

// The real system, with the source said to be in the cache and the bytes
// read from it at offsets (the pool's reads ahead of the copy) counted; the
// volumes, where `damage` is set, store each run with its first byte changed.
class AheadWatch final : public test::ForwardingSystem {
 public:
  AheadWatch(std::string source, bool damage) : source_(std::move(source)), damage_(damage) {}
  std::unique_ptr<platform::File> OpenRead(const std::string& p) override {
    auto file = Real().OpenRead(p);
    if (!file || p != source_) return file;
    return std::make_unique<test::CachedSource>(std::move(file), readAhead);
  }
  platform::CreatedFile CreateOutput(const std::string& p, platform::CreateMode m,
                                     std::span<const platform::FileIdentity> in) override {
    platform::CreatedFile created = Real().CreateOutput(p, m, in);
    if (created.file && damage_) created.file = std::make_unique<Damaging>(std::move(created.file));
    return created;
  }
  std::atomic<std::int64_t> readAhead{0};

 private:
  struct Damaging final : test::ForwardingFile {
    using ForwardingFile::ForwardingFile;
    std::int64_t Write(const void* b, std::int64_t n) override {
      std::string bytes(static_cast<const char*>(b), static_cast<std::size_t>(n));
      if (n >= kBlock) bytes[0] = static_cast<char>(~bytes[0]);  // data, not a record
      return real_->Write(bytes.data(), n);
    }
  };
  std::string source_;
  bool damage_;
};

TEST(SplitChecksums, ASha256ListIsSummedAheadFromTheSourceYetNamesWhatEachVolumeHolds) {
  // Every byte of the source is summed once ahead of the copy, by either
  // method's volume boundaries; where a volume does not hold what was copied
  // into it, its read-back says so and the list takes its own bytes' sum.
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    for (const bool damage : {false, true}) {
      SCOPED_TRACE(std::string(method == TMethod::SingleFile ? "single" : "multi") +
                   (damage ? ", volumes damaged" : ""));
      TempDir dir;
      Split split(dir, method, TChecksumKind::Sha256);
      AheadWatch system(split.source, damage);
      ScriptedUser user;
      EXPECT_EQ(test::RunJob(split.job, user, system).jobState, kJobComplete);
      EXPECT_EQ(system.readAhead, static_cast<std::int64_t>(fs::file_size(split.source)));
      const TChecksumList list = ListAt(split.List(TChecksumKind::Sha256), TChecksumKind::Sha256);
      ASSERT_EQ(list.entries.size(), 4u);
      for (int v = 1; v <= 4; ++v)
        EXPECT_EQ(list.entries[v - 1].hex,
                  HashOfFile(platform::SystemFileSystem(), split.Volume(v), TChecksumKind::Sha256));
    }
  }
}

TEST(SplitChecksums, OnRemovableMediaTheListGoesOntoTheLastDiskAndNamesEveryVolume) {
  TempDir dir;
  fs::create_directories(dir.Path() / "drive");
  fs::create_directories(dir.Path() / "shelf");
  // A disk of four blocks: the fourth block of a multi-file volume leaves no
  // room for the record, so the volume is cut back to three after it was
  // hashed with four.
  test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 4 * kBlock);
  const std::string source = dir.File("src.bin");
  test::WriteFile(source, test::PatternBytes(6 * kBlock, 9));
  TSplitJob job = test::MultiSplitJob(source, dir.File("drive/set.vol"), "Custom", 4);
  job.Checksum = TChecksumKind::Xxh128;
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
  ASSERT_EQ(test::RunJob(job, user, drive).jobState, kJobComplete);
  ASSERT_EQ(drive.DiskCount(), 2);
  EXPECT_EQ(drive.FilesOnDisk(1), std::vector<std::string>{"set1.vol"});
  EXPECT_EQ(drive.FilesOnDisk(2), (std::vector<std::string>{"set.xxh128", "set2.vol"}));

  const TChecksumList list = ListAt(dir.File("drive/set.xxh128"), TChecksumKind::Xxh128);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[1].hex,
            HashOfFile(drive, dir.File("drive/set2.vol"), TChecksumKind::Xxh128));
  drive.InsertDisk(1);
  EXPECT_EQ(test::ReadMultiVolume(dir.File("drive/set1.vol")).data.size(), 3u * kBlock);
  EXPECT_EQ(list.entries[0].hex,
            HashOfFile(drive, dir.File("drive/set1.vol"), TChecksumKind::Xxh128));
}

TEST(SplitChecksums, EveryVolumeOnADiskIsSummedBeforeTheDiskMayLeave) {
  // Sums are taken on another thread while the split goes on. At the disk
  // question the disk's volumes are overwritten, as if the disk had left:
  // the list must hold the sums of what was written, taken before.
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    SCOPED_TRACE(method == TMethod::SingleFile ? "single" : "multi");
    TempDir dir;
    fs::create_directories(dir.Path() / "drive");
    fs::create_directories(dir.Path() / "shelf");
    test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 40 * kBlock);
    const std::string source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(100 * kBlock, 2));
    TSplitJob job = test::SplitJob(method, source, dir.File("drive/set.vol"), "Custom", 8);
    job.Checksum = TChecksumKind::Xxh128;
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    std::map<std::string, std::string> written;  // volume name: its sum at the question
    user.onAnswer = [&](const test::Question&, TAnswer) {
      for (const auto& e : fs::directory_iterator(dir.Path() / "drive")) {
        const std::string name = e.path().filename().string();
        if (written.count(name)) continue;
        written[name] =
            HashOfFile(platform::SystemFileSystem(), e.path().string(), TChecksumKind::Xxh128);
        std::fstream damage(e.path(), std::ios::in | std::ios::out | std::ios::binary);
        damage << std::string(100, 'x');
      }
      drive.InsertNewDisk();
    };
    ASSERT_EQ(test::RunJob(job, user, drive).jobState, kJobComplete);
    ASSERT_GT(drive.DiskCount(), 2);
    const TChecksumList list = ListAt(dir.File("drive/set.xxh128"), TChecksumKind::Xxh128);
    ASSERT_GT(list.entries.size(), written.size());
    for (const auto& entry : list.entries) {
      SCOPED_TRACE(entry.name);
      const auto it = written.find(entry.name);
      if (it != written.end()) {
        EXPECT_EQ(entry.hex, it->second);
      } else {  // on the last disk, still in the drive
        EXPECT_EQ(entry.hex,
                  HashOfFile(drive, dir.File("drive/" + entry.name), TChecksumKind::Xxh128));
      }
    }
  }
}

TEST(SplitChecksums, AListTheDiskHasNoRoomForIsToldAndLeavesNoPartOfItself) {
  TempDir dir;
  fs::create_directories(dir.Path() / "drive");
  fs::create_directories(dir.Path() / "shelf");
  // One multi-file volume of two blocks less 100 bytes and its record, and
  // 20 bytes to spare: too few for the list's one line.
  const std::string source = dir.File("src.bin");
  test::WriteFile(source, test::PatternBytes(2 * kBlock - 100, 4));
  const std::string record = *ComposeVolumeRecord(
      TMethod::MultiFile, "src.bin", 2 * kBlock - 100,
      platform::DosDateTime(platform::SystemFileSystem().LastWriteTime(source).value()), 1, 0);
  test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf",
                             static_cast<std::int32_t>(2 * kBlock - 100 + record.size() + 20));
  TSplitJob job = test::MultiSplitJob(source, dir.File("drive/set.vol"), "Custom", 2);
  job.Checksum = TChecksumKind::Xxh128;
  ScriptedUser user;
  const test::JobOutcome outcome = test::RunJob(job, user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete) << "the volumes are whole";
  EXPECT_EQ(outcome.resultCode, kResultNone);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
  EXPECT_EQ(
      user.questions[0].text,
      "The checksum list set.xxh128 cannot be written: No space left on device.\n\rThe volumes are "
      "complete; no list checks them.");
  std::vector<std::string> left;  // hidden names included: no temporary stays
  for (const auto& entry : fs::directory_iterator(dir.Path() / "drive"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"set1.vol"});
}

TEST(SplitChecksums, AStoppedOrFailedSplitLeavesNoListAndSecureModeKeepsAnOlderOne) {
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    for (const bool stop : {true, false}) {
      SCOPED_TRACE(std::string(method == TMethod::SingleFile ? "single, " : "multi, ") +
                   (stop ? "stopped" : "failed"));
      // A disk of four blocks fills after the first volume; the split is
      // stopped at the question, or its source shrinks meanwhile (a failure).
      TempDir dir;
      fs::create_directories(dir.Path() / "drive");
      fs::create_directories(dir.Path() / "shelf");
      test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 4 * kBlock);
      const std::string source = dir.File("src.bin");
      test::WriteFile(source, test::PatternBytes(12 * kBlock, 9));
      TSplitJob job = test::SplitJob(method, source, dir.File("drive/set.vol"), "Custom",
                                     method == TMethod::SingleFile ? 3 : 4);
      job.Checksum = TChecksumKind::Xxh128;
      job.SecureMode = false;
      // Older lists of either kind go before the first volume.
      test::WriteFile(dir.File("drive/set.xxh128"), std::string("older\n"));
      test::WriteFile(dir.File("drive/set.sha256"), std::string("older\n"));
      ScriptedUser user;
      user.fallback = TAnswer::Ok;
      user.onAnswer = [&](const test::Question&, TAnswer) {
        if (stop) {
          user.shared->RequestStop();
        } else {
          fs::resize_file(source, 3 * kBlock);
          drive.InsertNewDisk();
        }
      };
      const test::JobOutcome outcome = test::RunJob(job, user, drive);
      EXPECT_EQ(outcome.stopped, stop);
      EXPECT_EQ(outcome.resultCode, stop ? kResultNone : kResultSplitFailed);
      EXPECT_EQ(drive.FilesOnDisk(1),
                std::vector<std::string>{VolumeFileName("set.vol", 1, method)});
      if (!stop) {
        EXPECT_EQ(drive.FilesOnDisk(2), std::vector<std::string>{});
      }
    }
  }

  // Secure mode treats a list of the output's name as it treats a volume.
  TempDir secure;
  Split kept(secure, TMethod::SingleFile, TChecksumKind::Xxh128, true);
  test::WriteFile(kept.List(TChecksumKind::Sha256), std::string("mine\n"));
  ScriptedUser none;
  EXPECT_EQ(kept.Run(none).resultCode, kResultSplitExists);
  EXPECT_EQ(test::ReadText(kept.List(TChecksumKind::Sha256)), "mine\n");
  EXPECT_FALSE(fs::exists(kept.Volume(1)));
}

std::string Mismatch(const std::string& volume, const char* list = "set.xxh128") {
  return "Volume " + volume + " does not match its checksum in " + list +
         ": the disk or the copy is damaged.\n\rRestore canceled.";
}

TSplitJob RestoreJob(const Split& split, const std::string& destination, int picked = 1) {
  return test::RestoreJob(split.method, split.Volume(picked), destination);
}

TEST(RestoreChecksums, DamageStopsTheRestoreNamingTheVolumeAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::function<void(const Split&)> damage;
  };
  const Case cases[] = {
      {"a byte of the data", [](const Split& s) { test::FlipByteFromEnd(s.Volume(2), 3000); }},
      // The age's last digit: a record that reads, of a volume that still fits.
      {"the age in the record", [](const Split& s) { test::FlipByteFromEnd(s.Volume(2), 4); }},
      // The length's last digit: no record at all.
      {"the record's length", [](const Split& s) { test::FlipByteFromEnd(s.Volume(2), 1); }},
      {"the volume's checksum in the list",
       [](const Split& s) {
         std::string text = test::ReadText(s.List());
         const auto line = text.find('\n') + 1;
         text[line] = text[line] == '0' ? '1' : '0';
         test::WriteFile(s.List(), text);
       }},
  };
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(method == TMethod::SingleFile ? "single: " : "multi: ") + c.what);
      TempDir dir;
      Split split(dir, method, TChecksumKind::Xxh128);
      ScriptedUser splitting;
      ASSERT_EQ(split.Run(splitting).jobState, kJobComplete);
      c.damage(split);
      fs::create_directories(dir.Path() / "back");
      ScriptedUser user;
      user.fallback = TAnswer::Ok;
      const test::JobOutcome outcome = test::RunJob(RestoreJob(split, dir.File("back/"), 3), user);
      EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
      ASSERT_FALSE(user.questions.empty());
      EXPECT_EQ(user.questions.back().text, Mismatch(split.Name(2)));
      EXPECT_EQ(user.questions.back().kind, TAskKind::Error);
      EXPECT_TRUE(test::FileNames(dir.Path() / "back").empty()) << "no restored file, no temporary";
      EXPECT_EQ(outcome.checksumList, "set.xxh128");
    }
  }
}

TEST(RestoreChecksums, AWholeSetIsCheckedAndASetWithoutAListRestoresAsBefore) {
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    for (const TChecksumKind kind : {TChecksumKind::Sha256, TChecksumKind::None}) {
      SCOPED_TRACE(std::string(method == TMethod::SingleFile ? "single " : "multi ") +
                   std::string(ChecksumKindText(kind)));
      TempDir dir;
      Split split(dir, method, kind);
      ScriptedUser splitting;
      ASSERT_EQ(split.Run(splitting).jobState, kJobComplete);
      fs::create_directories(dir.Path() / "back");
      ScriptedUser user;
      user.fallback = TAnswer::Ok;
      const test::JobOutcome outcome = test::RunJob(RestoreJob(split, dir.File("back/")), user);
      EXPECT_EQ(outcome.resultCode, kResultNone);
      EXPECT_EQ(outcome.jobState, kJobComplete);
      EXPECT_EQ(test::ReadFile(dir.File("back/src.bin")), test::ReadFile(split.source));
      EXPECT_EQ(outcome.checksumList, kind == TChecksumKind::None ? "" : "set.sha256");
      EXPECT_EQ(outcome.checksumsChecked, kind != TChecksumKind::None);
    }
  }
}

// On removable media the list is on the last disk: the volumes read before
// it appears are checked when it does, before anything gets its final name.
// On a fixed disk a list missing beside the first volume is not waited for:
// those volumes are copied unhashed, and the restore says not all were checked.
TEST(RestoreChecksums, AListThatTurnsUpLaterChecksTheVolumesReadBeforeIt) {
  struct Case {
    const char* what;
    bool removable;
    bool damaged;
  };
  const Case cases[] = {
      {"removable, whole", true, false},
      {"removable, volume 1 damaged", true, true},
      {"fixed, whole", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Split split(dir, TMethod::MultiFile, TChecksumKind::Xxh128);
    ScriptedUser splitting;
    ASSERT_EQ(split.Run(splitting).jobState, kJobComplete);
    fs::rename(split.List(), dir.File("list.away"));
    if (c.damaged) test::FlipByteFromEnd(split.Volume(1), 100);
    fs::create_directories(dir.Path() / "back");
    fs::create_directories(dir.Path() / "shelf");
    test::SimulatedDrive drive(dir.Path() / "out", dir.Path() / "shelf", 1 << 30);
    drive.SetRemovable(c.removable);
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    // The multi-file restore asks after every volume: the list comes with
    // the disk of volume 3.
    int asked = 0;
    user.onAnswer = [&](const test::Question&, TAnswer) {
      if (++asked == 2) fs::rename(dir.File("list.away"), split.List());
    };
    const test::JobOutcome outcome =
        test::RunJob(RestoreJob(split, dir.File("back/")), user, drive);
    if (c.damaged) {
      EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
      EXPECT_EQ(user.questions.back().text, Mismatch(split.Name(1)));
      EXPECT_TRUE(test::FileNames(dir.Path() / "back").empty());
    } else {
      EXPECT_EQ(outcome.jobState, kJobComplete);
      EXPECT_EQ(outcome.checksumsChecked, c.removable);
      EXPECT_EQ(test::ReadFile(dir.File("back/src.bin")), test::ReadFile(split.source));
    }
  }
}

TEST(RestoreChecksums, AnUnusableListStopsTheRestore) {
  TempDir dir;
  Split split(dir, TMethod::SingleFile, TChecksumKind::Xxh128);
  ScriptedUser splitting;
  ASSERT_EQ(split.Run(splitting).jobState, kJobComplete);
  test::WriteFile(split.List(), test::ReadText(split.List()) + "../../etc/passwd\n");
  fs::create_directories(dir.Path() / "back");
  ScriptedUser user;
  const test::JobOutcome outcome = test::RunJob(RestoreJob(split, dir.File("back/")), user);
  EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text,
            "The checksum list set.xxh128 is damaged: line 5 is not a checksum line.\n\rRestore "
            "canceled.");
  EXPECT_TRUE(test::FileNames(dir.Path() / "back").empty());
}

}  // namespace
}  // namespace corvelle::engine
