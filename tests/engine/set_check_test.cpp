// Checking a volume set without restoring it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/checksum_list.h"
#include "engine/set_check.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr std::int32_t kBlock = 8192;

// A set of four volumes cut into `folder`, with the checksum list the split
// writes beside them.
struct Set {
  // Runs a split and leaves the set on disk. ASSERT macros cannot be used in a constructor, so a
  // failed split is only recorded and the test runs on. The 58344 source bytes end up in four
  // volumes: three with two blocks (16384 bytes) and a last one with 9192.
  Set(TMethod method, const fs::path& folder, std::chrono::hours older = std::chrono::hours(0)) {
    fs::create_directories(folder);
    // The source lies beside the folder, not in it. Sets whose folders have the same parent
    // therefore rewrite one src.bin, and a set that needs its own source needs its own parent.
    source = (folder.parent_path() / "src.bin").string();
    test::WriteFile(source, test::PatternBytes(7 * kBlock + 1000, 3));
    // Each set is cut from the same name and the same bytes, so the modification time, which the
    // records carry as the age, is what tells two sets apart.
    fs::last_write_time(source, fs::last_write_time(source) - older);
    output = (folder / "set.vol").string();
    TSplitJob job = test::SplitJobOf(method == TMethod::SingleFile, source, output);
    job.Checksum = TChecksumKind::Xxh128;
    test::ScriptedUser user;
    EXPECT_EQ(test::RunJob(job, user).jobState, kJobComplete);
    this->method = method;
    EXPECT_TRUE(fs::exists(List()));
  }
  std::string Name(int v) const { return fs::path(Volume(v)).filename().string(); }
  std::string Volume(int v) const { return VolumeFileName(output, v, method); }
  std::string List() const { return ChecksumListPath(output, TChecksumKind::Xxh128); }
  TSetCheck Check(int picked = 1, TSetCheckOptions options = {}) const {
    return CheckVolumeSet(platform::SystemFileSystem(), Volume(picked), options);
  }

  TMethod method;
  std::string source;
  std::string output;
};

std::vector<std::string> Problems(const TSetCheck& check) { return check.problems; }

TEST(SetCheck, AWholeSetOfEitherMethodIsRestorableAndEveryVolumeMatches) {
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    SCOPED_TRACE(method == TMethod::SingleFile ? "single" : "multi");
    TempDir dir;
    const Set set(method, dir.Path() / "out");
    // Any volume of the set names it.
    for (int picked : {1, 3, 4}) {
      const TSetCheck check = set.Check(picked);
      EXPECT_EQ(check.status, TSetCheckStatus::Ok);
      EXPECT_TRUE(check.Restorable()) << testing::PrintToString(check.problems);
      EXPECT_EQ(check.sourceName, "src.bin");
      EXPECT_EQ(check.sourceSize, 7 * kBlock + 1000);
      EXPECT_EQ(check.method, method);
      // The count is planned from the volume size: here 3 volumes of 3 blocks,
      // where each takes two blocks.
      EXPECT_EQ(check.plannedCount,
                method == TMethod::SingleFile ? std::optional<std::int32_t>(3) : std::nullopt);
      ASSERT_EQ(check.volumes.size(), 4u);
      for (const TSeenVolume& v : check.volumes) {
        EXPECT_EQ(v.state, TSeenState::Present) << v.fileName;
        EXPECT_EQ(v.hash, THashState::Match) << v.fileName;
      }
      EXPECT_TRUE(check.missing.empty());
      // Only source bytes count here, without the records: 3 * 16384 + 9192 = 58344.
      EXPECT_EQ(check.dataTotal, 7 * kBlock + 1000);
      EXPECT_TRUE(check.lengthsAddUp);
      EXPECT_EQ(check.listName, "set.xxh128");
      EXPECT_TRUE(check.hashesChecked);
      EXPECT_TRUE(check.notices.empty());
    }
  }
}

TEST(SetCheck, DamageIsNamedByTheVolumeItIsIn) {
  struct Case {
    const char* what;
    std::function<void(const Set&)> damage;
    // Compared whole and in order, so a case also fails on an additional message.
    std::vector<std::string> problems;
  };
  const std::string mismatch2 =
      "Volume set_#2.vol does not match its checksum in set.xxh128: the disk or the copy is "
      "damaged.";
  const Case cases[] = {
      {"a byte of a middle volume's data",
       [](const Set& s) { test::FlipByteFromEnd(s.Volume(2), 5000); },
       {mismatch2}},
      // The last digit of the age: the record still reads, but not as this set's.
      {"a byte of a middle volume's record",
       [](const Set& s) { test::FlipByteFromEnd(s.Volume(2), 4); },
       {"set_#2.vol: not a volume of this set (another age)", mismatch2}},
      {"a checksum digit in the list",
       [](const Set& s) {
         std::string text = test::ReadText(s.List());
         // First digit of line 2, changed to another hex digit: flipping a bit
         // would turn "a" or "f" into a character that is no digit at all.
         char& digit = text[32 + 2 + 10 + 1];
         digit = digit == '0' ? '1' : '0';
         test::WriteFile(s.List(), text);
       },
       {mismatch2}},
      {"a name in the list",
       [](const Set& s) {
         std::string text = test::ReadText(s.List());
         // The new name differs in one character and keeps the length, so the list keeps its form
         // and the fault shows from both sides: a volume without a line and a line without a
         // volume.
         text.replace(text.find("set_#2.vol"), 10, "set_#2.vok");
         test::WriteFile(s.List(), text);
       },
       {"Volume set_#2.vol has no checksum in set.xxh128: the list belongs to another set or is "
        "damaged.",
        "set.xxh128 names set_#2.vok, which is not a volume of this set"}},
      {"the list's form",
       [](const Set& s) { test::FlipByteFromEnd(s.List(), 1); },
       {"The checksum list set.xxh128 is damaged: line 4 does not end with a line feed."}},
      {"a missing volume",
       [](const Set& s) { fs::remove(s.Volume(3)); },
       {"set_#3.vol: not found (volume 3)"}},
      {"two missing at the end",
       [](const Set& s) {
         // No volume is found after the gap, so its end cannot be numbered as it is when volume 3
         // alone is gone. The message gives lengths instead: volumes 1 and 2 hold 2 * 16384 =
         // 32768 bytes.
         fs::remove(s.Volume(3));
         fs::remove(s.Volume(4));
       },
       {"set_#3.vol and later: not found (the volumes found hold 32768 of the 58344 bytes)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The damage is lasting, so each case cuts its own set. Volume 1, the one picked below, is
    // left whole by all of them.
    const Set set(TMethod::SingleFile, dir.Path() / "out");
    c.damage(set);
    const TSetCheck check = set.Check(1);
    EXPECT_FALSE(check.Restorable());
    EXPECT_EQ(Problems(check), c.problems);
  }
}

TEST(SetCheck, AVolumeOfAnOlderSplitIsForeignInTheSetAndANoticePastItsEnd) {
  TempDir dir;
  const Set set(TMethod::MultiFile, dir.Path() / "new");
  const Set older(TMethod::MultiFile, dir.Path() / "old" / "in", std::chrono::hours(50));
  // Volume 2 already exists, and copy_file would fail without the option. The data are equal in
  // both sets but the age in the record differs, and the checksum covers the record too, so one
  // copy gives both a foreign volume and a mismatch.
  fs::copy_file(older.Volume(2), set.Volume(2), fs::copy_options::overwrite_existing);
  TSetCheck check = set.Check(4);
  EXPECT_EQ(check.volumes[1].state, TSeenState::Foreign);
  EXPECT_EQ(check.volumes[1].reason, "another age");
  EXPECT_EQ(Problems(check), (std::vector<std::string>{
                                 "set2.vol: not a volume of this set (another age)",
                                 "Volume set2.vol does not match its checksum in set.xxh128: the "
                                 "disk or the copy is damaged."}));

  // Past the end of a whole set, files a restore never reads are notices.
  const Set fresh(TMethod::MultiFile, dir.Path() / "fresh");
  // The set is whole at volume 4, so numbers 5 and 6 lie past its end. The first copy is foreign
  // for its age; the second has the right age but says it is volume 4.
  fs::copy_file(older.Volume(1), fresh.Volume(5));
  fs::copy_file(fresh.Volume(4), fresh.Volume(6));
  check = fresh.Check(1);
  EXPECT_TRUE(check.Restorable()) << testing::PrintToString(check.problems);
  EXPECT_EQ(check.notices,
            (std::vector<std::string>{
                "set5.vol: not a volume of this set (another age); a restore does not read it",
                "set6.vol: not a volume of this set (its record says volume 4); a restore does not "
                "read it"}));
}

TEST(SetCheck, ADiskOfASetSaysWhichVolumesItDoesNotHold) {
  TempDir dir;
  const Set set(TMethod::SingleFile, dir.Path() / "out");
  // The last disk: volumes 3 and 4 and the list.
  fs::remove(set.Volume(1));
  fs::remove(set.Volume(2));
  // Volume 3 is present, so the gap before it has a known end and the message can name both its
  // bounds.
  const TSetCheck check = set.Check(4);
  EXPECT_EQ(check.status, TSetCheckStatus::Ok);
  EXPECT_EQ(Problems(check),
            std::vector<std::string>{"set_#1.vol to set_#2.vol: not found (volumes 1 to 2)"});
  // The vector holds the files found, not every number of the set: index 0 is volume 3 and index 1
  // is volume 4. Together they hold 16384 + 9192 = 25576 of the 58344 bytes.
  EXPECT_EQ(check.volumes[0].hash, THashState::Match);
  EXPECT_EQ(check.volumes[1].hash, THashState::Match);
  EXPECT_FALSE(check.lengthsAddUp);

  // The first disk, without the list: nothing to check the bytes against.
  TempDir first;
  const Set again(TMethod::MultiFile, first.Path() / "out");
  fs::remove(again.Volume(4));
  fs::remove(again.List());
  TSetCheck start = again.Check(1);
  EXPECT_EQ(Problems(start),
            std::vector<std::string>{
                "set4.vol and later: not found (the volumes found hold 49152 of the 58344 bytes)"});
  EXPECT_FALSE(start.hashesChecked);
  // Without a list there is nothing to compare, so the data are not read unless the options ask
  // for it.
  EXPECT_FALSE(start.dataRead);
  EXPECT_EQ(start.volumes[0].hash, THashState::NotChecked);
  TSetCheckOptions readData;
  readData.readData = true;
  start = again.Check(1, readData);
  EXPECT_TRUE(start.dataRead);
  EXPECT_FALSE(start.hashesChecked);
}

TEST(SetCheck, TellsEachVolumeReadAndEndsWhenStopped) {
  TempDir dir;
  const Set set(TMethod::SingleFile, dir.Path() / "out");
  std::stop_source stop;
  TSetCheckOptions options;
  options.stop = stop.get_token();
  std::vector<std::pair<std::size_t, std::size_t>> told;
  // Called once a volume has been read, with the count so far. It holds told and stop by
  // reference, so both must outlive the check.
  options.onVolumeRead = [&](std::size_t read, std::size_t total) {
    told.emplace_back(read, total);
    if (read == 2) stop.request_stop();
  };
  const TSetCheck stopped = set.Check(1, options);
  EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 4}, {2, 4}}));
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.hashesChecked);
  EXPECT_FALSE(stopped.Restorable()) << "not known to be whole";
  EXPECT_EQ(stopped.volumes[0].hash, THashState::Match);
  EXPECT_EQ(stopped.volumes[3].hash, THashState::NotChecked);

  // A stop before the volumes are sorted ends the check there.
  const TSetCheck early = set.Check(1, options);
  // The options still hold the token of the same source, and a stop once requested cannot be taken
  // back, so this check begins already stopped.
  EXPECT_TRUE(early.stopped);
  EXPECT_TRUE(early.volumes.empty());
}

TEST(SetCheck, APickedFileThatIsNoVolumeIsSaidToBeNone) {
  TempDir dir;
  // This name hides the namespace alias fs in the rest of the test.
  platform::FileSystem& fs = platform::SystemFileSystem();
  EXPECT_EQ(CheckVolumeSet(fs, dir.File("none_#1.vol")).status, TSetCheckStatus::NoSuchVolume);
  // The name has a volume's form and the file exists; what it lacks is a record at its end, and
  // that gets a status of its own.
  test::WriteFile(dir.File("text_#1.vol"), std::string("no record here"));
  EXPECT_EQ(CheckVolumeSet(fs, dir.File("text_#1.vol")).status, TSetCheckStatus::NotSplitFile);
}

}  // namespace
}  // namespace corvelle::engine
