// Changes to the registry and to profile files on a full, real filesystem:
// they fail with their texts and leave the old file whole. They need root (to
// mount a tmpfs) and skip cleanly without it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/support/mounted_disk.h"
#include "tests/support/scoped_registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::ScopedEnv;
using test::TempDir;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.emplace(test::MountedDisk::Tmpfs(Disk(), "64k"));
    if (!disk_->Mounted()) GTEST_SKIP() << disk_->Why();
  }
  std::string Disk() const { return tmp_.Dir() + "disk"; }

  // Takes every free byte.
  void Fill() const {
    const int fd = ::open((Disk() + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
  }

  // The files on the disk apart from the filler.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Disk()))
      if (e.path().filename() != "filler" && e.is_regular_file())
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir tmp_;
  std::optional<test::MountedDisk> disk_;  // unmounted before tmp_ goes
};

TEST_F(FullDisk, RegistryChangeFailsAndKeepsTheHive) {
  const ScopedEnv env("CORVELLE_REGISTRY_DIR", Disk());
  RegistryKey key = CreateKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle\\Settings");
  key.WriteString("Sound", "1");
  const std::string before = ReadText(HiveFilePath(Hive::CurrentUser));
  Fill();
  try {
    key.WriteString("Big", std::string(8192, 'x'));
    ADD_FAILURE() << "stored on a full disk";
  } catch (const ERegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Big'");
  }
  EXPECT_EQ(ReadText(HiveFilePath(Hive::CurrentUser)), before);
  EXPECT_EQ(key.ReadString("Sound"), "1");
  EXPECT_EQ(Files(),
            (std::vector<std::string>{".HKEY_CURRENT_USER.reg.lock", "HKEY_CURRENT_USER.reg"}))
      << "no temporary file is left behind";
}

TEST_F(FullDisk, ProfileWriteFailsAndKeepsTheFile) {
  const std::string path = Disk() + "/Corvelle.dat";
  ProfileFile file(path);
  file.WriteInteger("Settings", "Size", 1);
  Fill();
  try {
    file.WriteString("Settings", "Big", std::string(8192, 'x'));
    ADD_FAILURE() << "stored on a full disk";
  } catch (const EProfileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  EXPECT_EQ(ReadText(path), "[Settings]\nSize=1\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{".Corvelle.dat.lock", "Corvelle.dat"}));
}

}  // namespace
}  // namespace corvelle::platform
