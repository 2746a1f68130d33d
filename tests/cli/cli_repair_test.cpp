// corvelle-cli repair: rebuilds what is missing or damaged in the set's
// folder, and changes nothing when it cannot repair the set.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// Every file of a folder (hidden ones too) with its bytes.
std::map<std::string, std::vector<char>> Folder(const fs::path& folder) {
  // A subfolder counts as an entry with no bytes, so one that appears or vanishes also makes two
  // snapshots differ.
  std::map<std::string, std::vector<char>> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadFile(entry.path().string()) : std::vector<char>{};
  return files;
}

// Nine blocks of 8192 bytes fill volumes 1 to 3, and the 3000 bytes left over go into volume 4.
// Two recovery volumes stand beside them, so two lost volumes can be rebuilt and three cannot.
struct RepairSet {
  RepairSet() {
    fs::create_directories(dir.Path() / "set");
    WriteFile(dir.File("src.bin"), PatternBytes(9 * 8192 + 3000, 5));
    const CliResult split = RunCli({"split", dir.File("src.bin"), dir.File("set/set.vol"), "--size",
                                    "custom", "--blocks", "3", "--recovery", "2"});
    EXPECT_EQ(split.status, 0) << split.err;
    // Taken before any test does damage: the state a full repair has to reach.
    whole = Folder(dir.Path() / "set");
  }
  std::string Path(const char* name) const { return dir.File(std::string("set/") + name); }
  void Damage(const char* name) const {
    std::vector<char> bytes = ReadFile(Path(name));
    // Flipping one bit surely changes the byte and keeps the file's size. Byte 100 lies in the
    // data, ahead of the record at the volume's end.
    bytes[100] ^= 1;
    WriteFile(Path(name), bytes);
  }
  TempDir dir;
  std::map<std::string, std::vector<char>> whole;
};

// One data volume and one recovery volume are lost, just as many as the set can bear. Comparing
// the whole folder also shows that no temporary file is left.
TEST(CliRepair, RebuildsMissingAndDamagedVolumesInPlace) {
  RepairSet set;
  set.Damage("set_#2.vol");
  fs::remove(set.Path("set_#R1-rec.vol"));
  const CliResult repaired = RunCli({"repair", set.Path("set_#1.vol")});
  EXPECT_EQ(repaired.status, 0) << repaired.err;
  EXPECT_TRUE(Folder(set.dir.Path() / "set") == set.whole);
  EXPECT_NE(repaired.out.find("Rebuilt set_#2.vol."), std::string::npos) << repaired.out;
}

TEST(CliRepair, ARenameThatFailsOnTheWayIsUndone) {
  RepairSet set;
  set.Damage("set_#1.vol");
  set.Damage("set_#3.vol");
  // The place where the second damaged volume would wait is taken.
  fs::create_directory(set.Path(".set_#3.vol.corvelle-damaged"));
  // Taken with the damage and the blocking directory in place: undoing must bring back the damaged
  // bytes, not repaired ones.
  const auto before = Folder(set.dir.Path() / "set");
  const CliResult repaired = RunCli({"repair", set.Path("set_#2.vol")});
  EXPECT_EQ(repaired.status, 1) << repaired.err;
  EXPECT_NE(repaired.err.find("nothing was changed"), std::string::npos) << repaired.err;
  EXPECT_TRUE(Folder(set.dir.Path() / "set") == before);
}

// Three of the four data volumes are gone and only two recovery volumes can stand in for them.
TEST(CliRepair, TooFewRecoveryVolumesChangeNothing) {
  RepairSet set;
  for (const char* name : {"set_#1.vol", "set_#2.vol", "set_#3.vol"}) fs::remove(set.Path(name));
  const auto before = Folder(set.dir.Path() / "set");
  const CliResult repaired = RunCli({"repair", set.Path("set_#4.vol")});
  EXPECT_EQ(repaired.status, 1);
  EXPECT_NE(repaired.err.find("too few to rebuild the set; nothing was changed"), std::string::npos)
      << repaired.err;
  EXPECT_TRUE(Folder(set.dir.Path() / "set") == before);
}

}  // namespace
}  // namespace corvelle::test
