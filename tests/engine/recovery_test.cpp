// Recovery volumes: the group rule, names and records, and sets that lose
// volumes in every pattern the code must survive, rebuilt and restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/checksum.h"
#include "engine/checksum_list.h"
#include "engine/recovery/recovery_format.h"
#include "engine/recovery/recovery_rebuild.h"
#include "engine/recovery/recovery_scan.h"
#include "engine/recovery/recovery_writer.h"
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

constexpr std::int64_t kBlock = 8192;

TEST(RecoveryLayout, GroupsOnlyWhereACodeWordIsFull) {
  struct Case {
    std::int64_t data, wanted, groups, perGroup;
  };
  for (const Case c : {Case{1, 1, 1, 1}, Case{10, 2, 1, 2}, Case{253, 2, 1, 2}, Case{254, 2, 2, 1},
                       Case{300, 4, 2, 2}, Case{1000, 2, 4, 1}, Case{1000, 10, 4, 3}}) {
    const auto layout = RecoveryLayoutFor(c.data, c.wanted);
    ASSERT_TRUE(layout) << c.data << " " << c.wanted;
    EXPECT_EQ(layout->groups, c.groups) << c.data << " " << c.wanted;
    EXPECT_EQ(layout->perGroup, c.perGroup) << c.data << " " << c.wanted;
    for (std::int64_t g = 0; g < layout->groups; ++g)
      EXPECT_LE(layout->DataInGroup(g) + layout->perGroup, kMaxShardsPerGroup);
  }
  EXPECT_FALSE(RecoveryLayoutFor(0, 1));
  EXPECT_FALSE(RecoveryLayoutFor(1, 300));  // a group with no data
  EXPECT_FALSE(RecoveryLayoutFor(kMaxRecoveryDataVolumes + 1, 1));
}

TEST(RecoveryNames, NeverADataVolumesNameAndSortAfterTheSet) {
  EXPECT_EQ(RecoveryVolumeName("/d/REPORT.vol", 1), "/d/REPORT_#R1-rec.vol");
  EXPECT_EQ(RecoveryVolumeName("/d.x/REPORT", 12), "/d.x/REPORT_#R12-rec");
  EXPECT_EQ(RecoveryVolumeName("/d/A.2024.vol", 3), "/d/A.2024_#R3-rec.vol");
  for (const std::string output : {"/d/REPORT.vol", "/d.x/REPORT", "/d/A.2024.vol"})
    for (std::int64_t j = 1; j <= 12; ++j) {
      const std::string name = RecoveryVolumeName(output, j);
      const auto parsed = ParseRecoveryVolumeName(name);
      ASSERT_TRUE(parsed) << name;
      EXPECT_EQ(parsed->outputPath, output);
      EXPECT_EQ(parsed->index, j);
      // Neither "_#<digits>" nor "<digits>" stands before the extension.
      const std::string stem = fs::path(name).stem().string();
      EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(
          (fs::path(name).has_extension() ? stem : fs::path(name).filename().string()).back())));
      for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile})
        EXPECT_GT(name, VolumeFileName(output, 999, method));
    }
  EXPECT_FALSE(ParseRecoveryVolumeName("/d/REPORT_#1.vol"));
  EXPECT_FALSE(ParseRecoveryVolumeName("/d/REPORT_#R0-rec.vol"));
  EXPECT_FALSE(ParseRecoveryVolumeName("/d/REPORT_#R01-rec.vol"));
}

// The numbers an older set's recovery volumes bear, from one listing of the
// folder: every name RecoveryVolumeName gives, in any case (some filesystems
// look names up without it), and nothing else.
TEST(RecoveryNames, TheNumbersInAFolderComeFromOneListing) {
  TempDir dir;
  for (const char* name :
       {"set_#R2-rec.vol", "set_#R12-rec.vol", "SET_#R3-REC.VOL", "set_#R9999-rec.vol",
        "set_#R07-rec.vol", "set_#R0-rec.vol", "set_#R-rec.vol", "set_#R-4-rec.vol",
        "set_#R10001-rec.vol", "set_#R4-rec.vol.bak", "other_#R6-rec.vol", "set_#8.vol",
        "plain_#R1-rec"})
    test::WriteFile(dir.File(name), std::vector<char>(1, 'x'));
  fs::create_directory(dir.Path() / "set_#R5-rec.vol");  // an entry, whatever it is
  platform::FileSystem& system = platform::SystemFileSystem();
  EXPECT_EQ(RecoveryNumbersIn(system, dir.File("set.vol")),
            (std::vector<std::int64_t>{2, 3, 5, 12, 9999}));
  EXPECT_EQ(RecoveryNumbersIn(system, dir.File("plain")), (std::vector<std::int64_t>{1}));
  EXPECT_TRUE(RecoveryNumbersIn(system, dir.File("none.vol")).empty());
  // A system that cannot list: every number, each to be looked up.
  struct Unlisted final : test::ForwardingSystem {
    std::optional<std::vector<std::string>> EntryNames(const std::string&, std::size_t) override {
      return std::nullopt;
    }
  } unlisted;
  EXPECT_EQ(RecoveryNumbersIn(unlisted, dir.File("set.vol")).size(),
            static_cast<std::size_t>(kMaxRecoveryVolumes));
}

TEST(RecoveryAmount, CountsAndPercentages) {
  EXPECT_EQ(ParseRecoveryAmount("2"), (TRecoveryAmount{2, false}));
  EXPECT_EQ(ParseRecoveryAmount("0"), (TRecoveryAmount{0, false}));
  EXPECT_EQ(ParseRecoveryAmount("10%"), (TRecoveryAmount{10, true}));
  for (const char* bad : {"", "-1", "02", "1.5", "%", "10%%", "x", "10001", "1001%"})
    EXPECT_FALSE(ParseRecoveryAmount(bad)) << bad;
  EXPECT_EQ((TRecoveryAmount{10, true}).CountFor(11), 2);  // rounded up
  EXPECT_EQ((TRecoveryAmount{10, true}).CountFor(10), 1);
}

// A set of `data` volumes of two blocks each (the last shorter) with
// `recovery` recovery volumes, split by a real job.
struct RecoverySet {
  RecoverySet(const TempDir& dir, int data, int recovery, bool single = true, unsigned seed = 7)
      : single(single), recovery(recovery) {
    fs::create_directories(dir.Path() / "out");
    source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes((data - 1) * 2 * kBlock + kBlock + 3000, seed));
    output = dir.File("out/set.vol");
    TSplitJob job = test::SplitJobOf(single, source, output);
    job.Checksum = TChecksumKind::Xxh128;
    job.Recovery = {recovery, false};
    ScriptedUser user;
    const auto outcome = test::RunJob(job, user);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    for (int v = 1; v <= data; ++v) paths.push_back(VolumeFileName(output, v, Method()));
    for (int j = 1; j <= recovery; ++j) paths.push_back(RecoveryVolumeName(output, j));
    for (const std::string& path : paths) {
      EXPECT_TRUE(fs::exists(path)) << path;
      original.push_back(test::ReadFile(path));
    }
  }
  TMethod Method() const { return single ? TMethod::SingleFile : TMethod::MultiFile; }
  // Deletes the volume, or on odd turns flips a byte of its data.
  void Lose(std::size_t i, bool flip) const {
    if (flip)
      test::FlipByteFromEnd(paths[i], static_cast<std::int64_t>(original[i].size()) / 2 + 1);
    else
      fs::remove(paths[i]);
  }
  void Heal() const {
    for (std::size_t i = 0; i < paths.size(); ++i) test::WriteFile(paths[i], original[i]);
  }

  bool single;
  std::size_t recovery;
  std::string source, output;
  std::vector<std::string> paths;  // data volumes, then recovery volumes
  std::vector<std::vector<char>> original;
};

TScanOptions Hashing() { return {}; }

// Rebuilds every lost volume beside the set and compares it with the original.
void ExpectRebuilt(const RecoverySet& set, const std::vector<std::size_t>& lost,
                   const std::string& what) {
  platform::FileSystem& system = platform::SystemFileSystem();
  const auto scan = ScanRecovery(system, set.paths[0], Hashing());
  // With every recovery volume gone, no record says the set has any.
  const std::size_t data = set.paths.size() - set.recovery;
  if (std::count_if(lost.begin(), lost.end(), [&](std::size_t i) {
        return i >= data && !fs::exists(set.paths[i]);
      }) == static_cast<std::ptrdiff_t>(set.recovery)) {
    EXPECT_FALSE(scan) << what;
    return;
  }
  ASSERT_TRUE(scan) << what;
  ASSERT_TRUE(scan->Rebuildable()) << what;
  std::vector<TRebuildTarget> targets;
  for (const std::size_t i : lost) {
    const bool recovery = i >= data;
    const auto& status = recovery ? scan->recovery[i - data] : scan->data[i];
    ASSERT_NE(status.state, TShardState::Good) << what << " volume " << i;
    targets.push_back({recovery, static_cast<std::int64_t>(recovery ? i - data + 1 : i + 1),
                       set.paths[i] + ".rebuilt"});
  }
  const TRebuildResult result = RebuildVolumes(system, *scan, targets, {});
  ASSERT_TRUE(result.ok) << what << ": " << result.failure;
  for (std::size_t t = 0; t < lost.size(); ++t) {
    EXPECT_EQ(test::ReadFile(targets[t].path), set.original[lost[t]])
        << what << " volume " << lost[t];
    fs::remove(targets[t].path);
  }
}

// Every pattern of up to N lost or damaged volumes, data and recovery mixed.
TEST(RecoveryRebuild, EveryPatternUpToTheRecoveryCount) {
  for (int data = 1; data <= 6; ++data)
    for (int recovery = 1; recovery <= 3; ++recovery) {
      TempDir dir;
      const RecoverySet set(dir, data, recovery, data % 2 == 1);
      const std::size_t total = set.paths.size();
      for (std::uint32_t mask = 1; mask < (1u << total); ++mask) {
        if (std::popcount(mask) > recovery) continue;
        std::vector<std::size_t> lost;
        for (std::size_t i = 0; i < total; ++i)
          if (mask & (1u << i)) {
            set.Lose(i, lost.size() % 2 == 1);
            lost.push_back(i);
          }
        ExpectRebuilt(set, lost,
                      std::to_string(data) + "+" + std::to_string(recovery) + " mask " +
                          std::to_string(mask));
        set.Heal();
      }
    }
}

TEST(RecoveryRebuild, RandomPatternsOfLargerSetsAndGroups) {
  std::mt19937 random(21);
  // 40 volumes in one group; 300 in two interleaved groups.
  for (const auto& [data, recovery] : {std::pair{40, 5}, std::pair{300, 4}}) {
    TempDir dir;
    const RecoverySet set(dir, data, recovery);
    const auto layout = *RecoveryLayoutFor(data, recovery);
    for (int round = 0; round < 6; ++round) {
      // Up to perGroup losses in each group.
      std::vector<std::size_t> lost;
      for (std::int64_t g = 0; g < layout.groups; ++g) {
        std::vector<std::size_t> members;
        for (std::int64_t v = g + 1; v <= data; v += layout.groups) members.push_back(v - 1);
        for (std::int64_t j = g + 1; j <= recovery; j += layout.groups)
          members.push_back(data + j - 1);
        std::shuffle(members.begin(), members.end(), random);
        for (std::int64_t n = 0; n < layout.perGroup; ++n) lost.push_back(members[n]);
      }
      for (std::size_t n = 0; n < lost.size(); ++n) set.Lose(lost[n], n % 2 == 0);
      ExpectRebuilt(set, lost, std::to_string(data) + " round " + std::to_string(round));
      set.Heal();
    }
  }
}

TEST(RecoveryRebuild, OneLossBeyondTheCountFailsAndWritesNothing) {
  TempDir dir;
  const RecoverySet set(dir, 4, 2);
  set.Lose(0, false);
  set.Lose(2, true);
  set.Lose(5, false);
  platform::FileSystem& system = platform::SystemFileSystem();
  const auto scan = ScanRecovery(system, set.paths[1], Hashing());
  ASSERT_TRUE(scan);
  EXPECT_FALSE(scan->Rebuildable());
  EXPECT_EQ(RecoveryCountText(*scan), "2 volumes missing or damaged, 1 recovery volume found");
  const auto result = RebuildVolumes(system, *scan, {{false, 1, dir.File("out/x")}}, {});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(fs::exists(dir.File("out/x")));

  // The restore fails as it would without recovery volumes, and says why.
  fs::create_directories(dir.Path() / "dest");
  ScriptedUser user;
  const auto outcome =
      test::RunJob(test::RestoreJobOf(true, set.paths[1], dir.Dir() + "dest/"), user);
  EXPECT_NE(outcome.jobState, kJobComplete);
  EXPECT_EQ(outcome.recoveryNote, RecoveryCountText(*scan) + ": too few to rebuild the set.");
  EXPECT_TRUE(test::FileNames(dir.Path() / "dest").empty());
}

// A restore that meets a damaged, truncated or missing volume rebuilds it
// and restores the source exactly, naming what it rebuilt.
TEST(RecoveryRestore, RebuildsEachDamagedVolumeInTurn) {
  for (const bool single : {true, false}) {
    TempDir dir;
    const RecoverySet set(dir, 4, 1, single);
    for (std::size_t i = 0; i < set.paths.size(); ++i) {
      test::FlipByteFromEnd(set.paths[i], static_cast<std::int64_t>(set.original[i].size()) - 5);
      const std::string dest = dir.Dir() + "dest" + std::to_string(i) + "/";
      fs::create_directories(dest);
      ScriptedUser user;
      user.fallback = TAnswer::Ok;
      const auto outcome =
          test::RunJob(test::RestoreJobOf(single, set.paths[0 == i ? 1 : 0], dest), user);
      EXPECT_EQ(outcome.jobState, kJobComplete) << i;
      EXPECT_EQ(test::ReadFile(dest + "src.bin"), test::ReadFile(set.source)) << i;
      const std::vector<std::string> expected =
          i < 4 ? std::vector<std::string>{fs::path(set.paths[i]).filename().string()}
                : std::vector<std::string>{};
      EXPECT_EQ(outcome.rebuiltVolumes, expected) << i;
      EXPECT_TRUE(outcome.checksumsChecked) << i;
      // Nothing but the restored file is left in the destination.
      EXPECT_EQ(test::FileNames(dest), std::vector<std::string>{"src.bin"}) << i;
      EXPECT_EQ(std::distance(fs::directory_iterator(dest), fs::directory_iterator()), 1) << i;
      set.Heal();
    }
  }
}

TEST(RecoveryRestore, TruncatedAndMissingVolumesAndAForeignRecoveryVolume) {
  TempDir dir;
  const RecoverySet set(dir, 5, 2);
  TempDir otherDir;
  const RecoverySet other(otherDir, 5, 2, true, 99);
  // Volume 2 cut short, volume 4 gone, recovery volume 1 from another split.
  fs::resize_file(set.paths[1], set.original[1].size() / 3);
  fs::remove(set.paths[3]);
  fs::copy_file(other.paths[5], set.paths[5], fs::copy_options::overwrite_existing);

  const auto scan = ScanRecovery(platform::SystemFileSystem(), set.paths[0], Hashing());
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->ignored.size(), 1u);
  EXPECT_NE(scan->ignored[0].find("set_#R1-rec.vol"), std::string::npos);
  EXPECT_EQ(scan->DataLost(), 2);
  EXPECT_EQ(scan->RecoveryGood(), 1);
  EXPECT_FALSE(scan->Rebuildable());

  // With the right recovery volume back, both are rebuilt.
  test::WriteFile(set.paths[5], set.original[5]);
  fs::create_directories(dir.Path() / "dest");
  ScriptedUser user;
  const auto outcome =
      test::RunJob(test::RestoreJobOf(true, set.paths[0], dir.Dir() + "dest/"), user);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  EXPECT_EQ(test::ReadFile(dir.File("dest/src.bin")), test::ReadFile(set.source));
  EXPECT_EQ(outcome.rebuiltVolumes, (std::vector<std::string>{"set_#2.vol", "set_#4.vol"}));
}

TEST(RecoverySplit, NoRecoveryWritesTheSetOfToday) {
  TempDir plain, zero;
  for (const TempDir* dir : {&plain, &zero}) {
    fs::create_directories(dir->Path() / "out");
    test::WriteFile(dir->File("src.bin"), test::PatternBytes(9 * kBlock + 5, 3));
    fs::last_write_time(dir->File("src.bin"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  fs::last_write_time(zero.File("src.bin"), fs::last_write_time(plain.File("src.bin")));
  for (const TempDir* dir : {&plain, &zero}) {
    TSplitJob job = test::SplitJobOf(true, dir->File("src.bin"), dir->File("out/set.vol"));
    job.Checksum = TChecksumKind::Xxh128;
    if (dir == &zero) job.Recovery = {0, true};
    ScriptedUser user;
    EXPECT_EQ(test::RunJob(job, user).jobState, kJobComplete);
  }
  const auto names = test::FileNames(plain.Path() / "out");
  EXPECT_EQ(names, test::FileNames(zero.Path() / "out"));
  EXPECT_EQ(names, (std::vector<std::string>{"set.xxh128", "set_#1.vol", "set_#2.vol", "set_#3.vol",
                                             "set_#4.vol", "set_#5.vol"}));
  for (const std::string& name : names)
    EXPECT_EQ(test::ReadFile(plain.File("out/" + name)), test::ReadFile(zero.File("out/" + name)));
}

TEST(RecoverySplit, RecoveryVolumesAreListedAndDescribeTheSet) {
  TempDir dir;
  const RecoverySet set(dir, 3, 2, false);
  const TListParse list = ParseChecksumList(
      TChecksumKind::Xxh128, test::ReadText(ChecksumListPath(set.output, TChecksumKind::Xxh128)));
  ASSERT_TRUE(list.list);
  ASSERT_EQ(list.list->entries.size(), 5u);
  EXPECT_EQ(list.list->entries[3].name, "set_#R1-rec.vol");
  EXPECT_EQ(list.list->entries[4].name, "set_#R2-rec.vol");
  const auto file = platform::SystemFileSystem().OpenRead(set.paths[4]);
  const TRecoveryRead read = ReadRecoveryRecord(*file);
  ASSERT_EQ(read.status, TRecoveryReadStatus::Ok) << read.problem;
  EXPECT_EQ(read.record.method, TMethod::MultiFile);
  EXPECT_EQ(read.record.sourceName, "src.bin");
  EXPECT_EQ(read.record.sourceSize, static_cast<std::int64_t>(test::ReadFile(set.source).size()));
  EXPECT_EQ(read.record.index, 2);
  EXPECT_EQ(read.record.layout.dataVolumes, 3);
  EXPECT_EQ(read.record.volumeData, 2 * kBlock);
  EXPECT_EQ(read.record.data.size(), 3u);
  // No data volume's reader takes it for a volume.
  EXPECT_NE(ReadVolumeRecord(*platform::SystemFileSystem().OpenRead(set.paths[4])).status,
            TRecordStatus::Ok);
}

std::string Xxh128Of(const fs::path& path) {
  const auto file = platform::SystemFileSystem().OpenRead(path.string());
  std::vector<char> buffer(kBlock);
  return file ? HashWholeFile(*file, TChecksumKind::Xxh128, buffer.data(), buffer.size())
                    .value_or("")
              : "";
}

// Every file of every disk of the drive, copied into `folder`.
void GatherDisks(test::SimulatedDrive& drive, const fs::path& root, const fs::path& folder) {
  fs::create_directories(folder);
  for (int disk = 1; disk <= drive.DiskCount(); ++disk) {
    drive.InsertDisk(disk);
    for (const std::string& name : drive.FilesOnDisk(disk))
      fs::copy_file(root / name, folder / name);
  }
}

// On removable media the recovery volumes follow the last data volume onto
// the disks, asked for as the data volumes' disks are, before the list.
TEST(RecoverySplit, RemovableMediaTakeTheRecoveryVolumesOnTheDisksAfterTheData) {
  struct Case {
    bool single;
    std::int64_t capacity;
    std::vector<std::vector<std::string>> disks;  // "" where a disk's files are not pinned
  };
  const std::vector<Case> cases = {
      // One volume a disk: each recovery volume on a disk of its own.
      {true,
       3 * kBlock,
       {{"set_#1.vol"},
        {"set_#2.vol"},
        {"set_#3.vol"},
        {"set_#4.vol"},
        {"set_#5.vol"},
        {"set_#R1-rec.vol"},
        {"set.xxh128", "set_#R2-rec.vol"}}},
      // Two a disk: the first recovery volume fits beside the last data volume.
      {false,
       5 * kBlock,
       {{"set1.vol", "set2.vol"},
        {"set3.vol", "set4.vol"},
        {"set5.vol", "set_#R1-rec.vol"},
        {"set.xxh128", "set_#R2-rec.vol"}}},
      // Disks that fill early: volumes of several sizes.
      {true, 5 * kBlock + 4000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    TempDir dir;
    fs::create_directories(dir.Path() / "drive");
    fs::create_directories(dir.Path() / "shelf");
    test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", c.capacity);
    drive.SetRemovable(true);
    const std::string source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(9 * kBlock + 3000, 9));
    TSplitJob job = test::SplitJobOf(c.single, source, dir.File("drive/set.vol"));
    job.Checksum = TChecksumKind::Xxh128;
    job.Recovery = {2, false};
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    std::vector<int> askedWith;  // the disk in the drive at each question
    user.onAnswer = [&](const test::Question&, TAnswer) {
      askedWith.push_back(drive.CurrentDisk());
      drive.InsertNewDisk();
    };
    const auto outcome = test::RunJob(job, user, drive);
    ASSERT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
    for (const test::Question& question : user.questions)
      EXPECT_EQ(question.text, user.questions[0].text);
    // Every disk was written out before it could leave, and the last at the end.
    for (const int disk : askedWith)
      EXPECT_NE(std::find(drive.DrivesFlushed().begin(), drive.DrivesFlushed().end(), disk),
                drive.DrivesFlushed().end())
          << disk;
    EXPECT_EQ(drive.DrivesFlushed().back(), drive.DiskCount());
    if (!c.disks.empty()) {
      ASSERT_EQ(drive.DiskCount(), static_cast<int>(c.disks.size()));
      for (int disk = 1; disk <= drive.DiskCount(); ++disk)
        EXPECT_EQ(drive.FilesOnDisk(disk), c.disks[disk - 1]) << disk;
    }
    // The same set as on a fixed disk, which any two losses leave restorable.
    const fs::path gathered = dir.Path() / "gathered";
    GatherDisks(drive, dir.Path() / "drive", gathered);
    const TListParse list = ParseChecksumList(TChecksumKind::Xxh128,
                                              test::ReadText((gathered / "set.xxh128").string()));
    ASSERT_TRUE(list.list);
    for (const auto& entry : list.list->entries)
      EXPECT_EQ(entry.hex, Xxh128Of(gathered / entry.name)) << entry.name;
    if (!c.disks.empty()) {
      TempDir fixed;
      fs::create_directories(fixed.Path() / "out");
      TSplitJob same = job;
      same.OutputPath = fixed.File("out/set.vol");
      ScriptedUser none;
      ASSERT_EQ(test::RunJob(same, none).jobState, kJobComplete);
      EXPECT_EQ(test::FileNames(fixed.Path() / "out"), test::FileNames(gathered));
      for (const std::string& name : test::FileNames(gathered))
        EXPECT_EQ(test::ReadFile(fixed.File("out/" + name)),
                  test::ReadFile((gathered / name).string()))
            << name;
    }
    const TMethod method = c.single ? TMethod::SingleFile : TMethod::MultiFile;
    fs::remove(VolumeFileName((gathered / "set.vol").string(), 1, method));
    fs::remove(VolumeFileName((gathered / "set.vol").string(), 3, method));
    fs::create_directories(dir.Path() / "dest");
    ScriptedUser restoreUser;
    restoreUser.fallback = TAnswer::Ok;
    const auto restored = test::RunJob(
        test::RestoreJobOf(c.single, VolumeFileName((gathered / "set.vol").string(), 2, method),
                           dir.Dir() + "dest/"),
        restoreUser);
    EXPECT_EQ(restored.jobState, kJobComplete) << restored.failureText;
    EXPECT_EQ(restored.rebuiltVolumes.size(), 2u);
    EXPECT_EQ(test::ReadFile(dir.File("dest/src.bin")), test::ReadFile(source));
  }
}

// A resumed split writes the recovery volumes anew, whether it had volumes
// left to write or only the recovery volumes and the list.
TEST(RecoverySplit, AResumedSplitWritesTheRecoveryVolumesOfTheWholeSet) {
  TempDir dir;
  const RecoverySet set(dir, 5, 2);
  const std::string list = ChecksumListPath(set.output, TChecksumKind::Xxh128);
  const std::vector<char> listBytes = test::ReadFile(list);
  for (const std::size_t firstLost : {std::size_t{3}, std::size_t{5}}) {
    SCOPED_TRACE(firstLost);
    for (std::size_t i = firstLost; i < set.paths.size(); ++i) fs::remove(set.paths[i]);
    fs::remove(list);
    // What a stopped run left at a recovery volume's name is replaced.
    test::WriteFile(set.paths[5], std::vector<char>(100, 'x'));
    TSplitJob job = test::SplitJobOf(true, set.source, set.output);
    job.Checksum = TChecksumKind::Xxh128;
    job.Recovery = {2, false};
    job.ResumeAt = kResumeFind;
    ScriptedUser user;
    const auto outcome = test::RunJob(job, user);
    ASSERT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
    for (std::size_t i = 0; i < set.paths.size(); ++i)
      EXPECT_EQ(test::ReadFile(set.paths[i]), set.original[i]) << set.paths[i];
    EXPECT_EQ(test::ReadFile(list), listBytes);
  }
}

// Recovery volumes of the output's name from an earlier split go before a
// new split writes, whichever numbers are there; the file being split stays
// even when it bears such a name, and a split that would write a recovery
// volume over it is refused before its first volume.
TEST(RecoverySplit, OlderRecoveryVolumesGoWhateverTheirNumbersAndTheSourceStays) {
  struct Case {
    const char* what;
    std::vector<std::string> older;  // recovery volume names present before the split
    const char* sourceName;          // in out/ when it bears a recovery volume's name
    bool secure;
    std::int64_t recovery;
    bool completes;
  };
  const Case cases[] = {
      {"an older set's second and fifth, its first lost",
       {"set_#R2-rec.vol", "set_#R5-rec.vol"},
       nullptr,
       false,
       0,
       true},
      {"secure mode writing recovery volumes meets a third alone",
       {"set_#R3-rec.vol"},
       nullptr,
       true,
       1,
       false},
      {"the source named as the first, no recovery asked", {}, "set_#R1-rec.vol", false, 0, true},
      {"the source named as the first, recovery asked", {}, "set_#R1-rec.vol", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.Path() / "out");
    const std::vector<char> bytes = test::PatternBytes(9 * kBlock + 5, 4);
    const std::string source =
        c.sourceName ? dir.File(std::string("out/") + c.sourceName) : dir.File("src.bin");
    test::WriteFile(source, bytes);
    for (const std::string& name : c.older)
      test::WriteFile(dir.File("out/" + name), std::vector<char>(100, 'x'));
    TSplitJob job = test::SplitJobOf(true, source, dir.File("out/set.vol"));
    job.SecureMode = c.secure;
    job.Checksum = TChecksumKind::Xxh128;
    if (c.recovery > 0) job.Recovery = {c.recovery, false};
    ScriptedUser user;
    const test::JobOutcome outcome = test::RunJob(job, user);
    EXPECT_EQ(test::ReadFile(source), bytes);
    const std::vector<std::string> names = test::FileNames(dir.Path() / "out");
    if (!c.completes) {
      EXPECT_NE(outcome.jobState, kJobComplete);
      EXPECT_EQ(std::count(names.begin(), names.end(), "set_#1.vol"), 0);
      for (const std::string& name : c.older)
        EXPECT_EQ(test::ReadFile(dir.File("out/" + name)), std::vector<char>(100, 'x')) << name;
      continue;
    }
    ASSERT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
    for (const std::string& name : names) {
      const bool recoveryName = name.find("_#R") != std::string::npos;
      EXPECT_TRUE(!recoveryName || (c.sourceName && name == c.sourceName)) << name;
    }
  }
}

// The bar moves during the recovery pass: after the split's own, a maximum
// of its own and steps up to it; so too for a restore's rebuild before the
// restore's own bar.
TEST(RecoveryProgress, TheRecoveryPassHasABarThatMoves) {
  TempDir dir;
  fs::create_directories(dir.Path() / "out");
  const std::string source = dir.File("src.bin");
  test::WriteFile(source, test::PatternBytes(40 * kBlock + 5, 3));
  TSplitJob job = test::SplitJobOf(true, source, dir.File("out/set.vol"));
  job.Recovery = {2, false};
  ScriptedUser split;
  ASSERT_EQ(test::RunJob(job, split).jobState, kJobComplete);
  fs::remove(VolumeFileName(dir.File("out/set.vol"), 3, TMethod::SingleFile));
  fs::create_directories(dir.Path() / "dest");
  ScriptedUser restore;
  ASSERT_EQ(test::RunJob(test::RestoreJobOf(true, dir.File("out/set_#1.vol"), dir.Dir() + "dest/"),
                         restore)
                .jobState,
            kJobComplete);
  for (const ScriptedUser* user : {&split, &restore}) {
    ASSERT_EQ(user->progressMax.size(), 2u);
    // Steps under the recovery pass's maximum: after the second for a split,
    // between the two for a restore.
    const auto second = std::find(user->log.begin() + 1, user->log.end(),
                                  "max:" + std::to_string(user->progressMax[1]));
    const auto steps = user == &split ? std::count(second, user->log.end(), "step")
                                      : std::count(user->log.begin(), second, "step");
    EXPECT_GT(steps, 0) << (user == &split ? "split" : "restore");
  }
  // The pass's maximum: one block a block of every data volume's shard.
  EXPECT_EQ(split.progressMax[1], 20 * 2);
}

TEST(RecoverySplit, ARecoveryVolumeLargerThanADiskIsRefusedBeforeTheFirstDisk) {
  TempDir dir;
  fs::create_directories(dir.Path() / "drive");
  fs::create_directories(dir.Path() / "shelf");
  // A data volume of two blocks and its short record fit; a recovery volume's
  // longer record does not.
  test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 2 * kBlock + 100);
  drive.SetRemovable(true);
  const std::string source = dir.File("src.bin");
  test::WriteFile(source, test::PatternBytes(4 * kBlock, 9));
  TSplitJob job = test::SplitJobOf(true, source, dir.File("drive/set.vol"));
  job.Recovery = {1, false};
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  const auto outcome = test::RunJob(job, user, drive);
  EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
  EXPECT_NE(user.questions[0].text.find("A recovery volume of this set needs"), std::string::npos)
      << user.questions[0].text;
  EXPECT_EQ(drive.DiskCount(), 1);
  EXPECT_TRUE(drive.FilesOnDisk(1).empty());
}

// Crafted records: every length is a claim, checked before it is used.
TEST(RecoveryRecord, CraftedTrailersAreRefused) {
  TempDir dir;
  const RecoverySet set(dir, 2, 1);
  const std::vector<char> good = set.original[2];
  const std::string path = set.paths[2];
  struct Craft {
    const char* what;
    std::function<void(std::vector<char>&)> change;
  };
  const auto footerAt = [&](std::vector<char>& b) { return b.size() - kRecoveryFooterLength; };
  const std::vector<Craft> crafts = {
      {"a length past the file", [&](auto& b) { b[footerAt(b) + 19] = '9'; }},
      {"a length of digits and blanks", [&](auto& b) { b[footerAt(b) + 30] = ' '; }},
      {"a damaged record byte", [&](auto& b) { b[footerAt(b) - 40] ^= 1; }},
      {"a cut file", [&](auto& b) { b.erase(b.begin(), b.begin() + 100); }},
      {"only the footer", [&](auto& b) { b.erase(b.begin(), b.begin() + footerAt(b)); }},
  };
  for (const Craft& craft : crafts) {
    std::vector<char> bytes = good;
    craft.change(bytes);
    test::WriteFile(path, bytes);
    const TRecoveryRead read = ReadRecoveryRecord(*platform::SystemFileSystem().OpenRead(path));
    EXPECT_EQ(read.status, TRecoveryReadStatus::Damaged) << craft.what;
  }
  // Text that passes its checksum but not the parser.
  const auto parse = [](std::string text) { return ParseRecoveryRecord(text, nullptr); };
  const std::string header =
      "corvelle-recovery=1\nmethod=s\nname=a.bin\nsize=10\nage=0\ncount=1\nvolumes=1\n"
      "volume-data=10\nshard=10\ncode=reed-solomon-cauchy-gf256\ngroups=1\nper-group=1\nindex=1\n"
      "parity=00000000000000000000000000000000\n";
  EXPECT_TRUE(parse(header + "data=10 00000000000000000000000000000000\n"));
  EXPECT_FALSE(parse(header + "data=11 00000000000000000000000000000000\n"));
  EXPECT_FALSE(parse(header + "data=10 0000\n"));
  EXPECT_FALSE(parse(header));
  std::string slash = header;
  slash.replace(slash.find("a.bin"), 5, "../up");
  EXPECT_FALSE(parse(slash + "data=10 00000000000000000000000000000000\n"));
  std::string groups = header;
  groups.replace(groups.find("groups=1"), 8, "groups=2");
  EXPECT_FALSE(parse(groups + "data=10 00000000000000000000000000000000\n"));
}

}  // namespace
}  // namespace corvelle::engine
