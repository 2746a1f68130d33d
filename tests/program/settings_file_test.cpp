// The user's copy of the settings file, made from the shipped default.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "platform/registry.h"
#include "program/settings_file.h"
#include "program/settings_store.h"
#include "tests/support/scoped_registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::program {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteFile;

constexpr char kShippedText[] =
    "; shipped\n[Settings]\nSize=2\nBytes=7\n[Filters]\nVolumes=*.vol\n";

class UserSettingsFile : public ::testing::Test {
 protected:
  UserSettingsFile() { WriteFile(shipped, std::string(kShippedText)); }
  std::string RegistryValue(const char* key) {
    const auto settings =
        platform::OpenKey(platform::Hive::CurrentUser, std::string(kProgramKey) + "\\Settings");
    return settings ? settings->ReadString(key).value_or("<none>") : "<no key>";
  }

  test::ScopedRegistry registry;  // also a private XDG_CONFIG_HOME
  test::TempDir share;
  const std::string shipped = share.File("Corvelle.dat");
  const std::string user = registry.ConfigHome() + "/corvelle/Corvelle.dat";
};

TEST_F(UserSettingsFile, FirstStartCopiesTheShippedFileAndLaterStartsKeepTheCopy) {
  ASSERT_EQ(UserSettingsFilePath(), user);
  EXPECT_EQ(SettingsFilePath(), user) << "what the dialogs write and File Filters opens";

  // First start: no copy yet. It is made whole, and the preferences and the
  // filters come from it as they came from the shipped file.
  ASSERT_EQ(PrepareUserSettingsFile(user, shipped), user);
  EXPECT_EQ(ReadText(user), kShippedText);
  LoadSettings(user);
  EXPECT_EQ(Settings().Size, 2);
  EXPECT_EQ(RegistryValue(kBytes), "7");
  EXPECT_EQ(FilterString(), "*.vol|");

  // A newer shipped file (an upgrade) and the user's own edit: the copy wins.
  WriteFile(shipped, std::string("[Settings]\nSize=3\n[Filters]\nText=*.txt\n"));
  platform::ProfileFile(user).WriteString("Filters", "Mine", "*.doc");
  const std::string edited = ReadText(user);
  ASSERT_EQ(PrepareUserSettingsFile(user, shipped), user);
  EXPECT_EQ(ReadText(user), edited);
  LoadSettings(user);
  EXPECT_EQ(FilterString(), "*.vol|*.doc|");
  EXPECT_EQ(Settings().Size, 2) << "read from the registry after the first start";
}

TEST_F(UserSettingsFile, NoShippedFileMakesNoCopyAndReadsAsEmpty) {
  fs::remove(shipped);
  EXPECT_EQ(PrepareUserSettingsFile(user, shipped), user);
  EXPECT_FALSE(fs::exists(user));
  LoadSettings(user);
  EXPECT_EQ(Settings(), TSettings{});
  EXPECT_EQ(FilterString(), "");
}

// A configuration folder that cannot be written: a read-only filesystem when
// running as root (who ignores permission bits), a folder without write
// permission otherwise.
TEST_F(UserSettingsFile, UnwritableConfigFolderReadsTheShippedFileAndSaveFailsWithItsMessage) {
  const std::string config = registry.ConfigHome();
  fs::create_directories(config);
  bool mounted = false;
  if (::geteuid() == 0) {
    if (::mount("tmpfs", config.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a read-only tmpfs here";
    mounted = true;
  } else {
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
  }
  struct Restore {
    std::string dir;
    bool mounted;
    ~Restore() {
      if (mounted)
        ::umount(dir.c_str());
      else
        fs::permissions(dir, fs::perms::owner_all);
    }
  } restore{config, mounted};

  ASSERT_EQ(PrepareUserSettingsFile(user, shipped), shipped) << "nothing lost: the default is read";
  EXPECT_FALSE(fs::exists(user));
  LoadSettings(shipped);
  EXPECT_EQ(Settings().Size, 2);
  EXPECT_EQ(FilterString(), "*.vol|");

  TFileSettings file(user);
  try {
    file.WriteInteger(kSettingsSection, kSize, 3);
    ADD_FAILURE() << "the write went through";
  } catch (const platform::EProfileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + user);
  }
  EXPECT_EQ(ReadText(shipped), kShippedText) << "the shipped default is never written";
}

}  // namespace
}  // namespace corvelle::program
