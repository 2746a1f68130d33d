/*
 * Tests how volume files are tied to the program in two separate places: the registry store,
 * through MakeDefHandler and IsFileHandler, and the user's mimeapps.list, through
 * MakeDesktopDefault. The registry tests set values up with SetDefault, run the check or the
 * registration, and read the result back with Default or Checked. Scoped registries give each test
 * or case its own starting state, so one must exist before any key is touched. The desktop tests
 * also need a desktop entry installed before the default can change.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "program/file_association.h"
#include "tests/shell/registry_faults.h"
#include "tests/support/scoped_registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::program {
namespace {

using platform::CreateKey;
using platform::Hive;
using platform::OpenKey;

std::string Default(const std::string& path) {
  const auto key = OpenKey(Hive::ClassesRoot, path);
  return key ? key->ReadString("").value_or("<none>") : "<no key>";
}

void SetDefault(const std::string& path, const std::string& value) {
  CreateKey(Hive::ClassesRoot, path).WriteString("", value);
}

// The flag must start as true because IsFileHandler only clears it on a mismatch and leaves it
// alone on a match. Starting from false would give false whatever the registry holds.
bool Checked() {
  bool defVolHandler = true;
  IsFileHandler("vol", defVolHandler);
  return defVolHandler;
}

std::string Upper(std::string text) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return text;
}

TEST(FileAssociation, OpenCommandIsTheUnquotedExecutablePathAndPercentOne) {
  EXPECT_EQ(OpenCommand(), platform::ExecutablePath() + " %1");
}

TEST(FileAssociation, RegistrationWritesTheThreeValuesAndThenPassesTheCheck) {
  test::ScopedRegistry registry;
  EXPECT_FALSE(Checked());
  MakeDefHandler("vol");
  EXPECT_EQ(Default(".vol"), "Corvelle_File");
  EXPECT_EQ(Default("Corvelle_File"), "Corvelle File");
  EXPECT_EQ(Default("Corvelle_File\\shell\\open\\command"), OpenCommand());
  EXPECT_TRUE(Checked());
}

// Every case gets one half right and the other wrong, so the check has to compare both the
// extension's type name and the open command. Both comparisons are exact: "corvelle_file" fails
// against "Corvelle_File", and so does the right path in quotes.
TEST(FileAssociation, CheckFailsForEveryPartThatIsNotOurs) {
  struct Case {
    const char* what;
    std::string extensionValue;  // "" leaves the key out
    std::string command;         // "" leaves the key out
  };
  const std::string ours = OpenCommand();
  const Case cases[] = {
      {"no extension key", "", ours},
      {"extension owned by another program", "Other_File", ours},
      {"type name in another letter case", "corvelle_file", ours},
      {"no command key", "Corvelle_File", ""},
      {"our path in another letter case", "Corvelle_File",
       Upper(platform::ExecutablePath()) + " %1"},
      {"quoted path", "Corvelle_File", "\"" + platform::ExecutablePath() + "\" %1"},
      {"another program", "Corvelle_File", "/usr/bin/other %1"},
  };
  for (const Case& c : cases) {
    // A new registry per case keeps one case's keys from completing the next one. Without it, the
    // extension from a later row could meet the command left by an earlier row.
    test::ScopedRegistry registry;
    if (!c.extensionValue.empty()) SetDefault(".vol", c.extensionValue);
    if (!c.command.empty()) SetDefault(std::string(kOpenCommandKey), c.command);
    EXPECT_FALSE(Checked()) << c.what;
  }
}

// A caller that passes false gets false back even when the registration is complete, so the flag
// has to be set to true before each check.
TEST(FileAssociation, CheckNeverSetsTheFlag) {
  test::ScopedRegistry registry;
  MakeDefHandler("vol");
  bool defVolHandler = false;
  IsFileHandler("vol", defVolHandler);
  EXPECT_FALSE(defVolHandler);
}

// The check looks at the extension and the command but not at the description, so a changed
// description still passes. Registration compares all three values and restores it.
TEST(FileAssociation, ChangedDescriptionIsNotNoticedButRegistrationRewritesIt) {
  test::ScopedRegistry registry;
  MakeDefHandler("vol");
  SetDefault("Corvelle_File", "Something else");
  EXPECT_TRUE(Checked());
  MakeDefHandler("vol");
  EXPECT_EQ(Default("Corvelle_File"), "Corvelle File");
}

// Registration replaces only the default values it owns. The named value beside the default of
// .vol and the edit command next to the open command both survive the takeover.
TEST(FileAssociation, TakeoverKeepsOtherValuesAndSubkeys) {
  test::ScopedRegistry registry;
  SetDefault(".vol", "Other_File");
  CreateKey(Hive::ClassesRoot, ".vol").WriteString("Content Type", "application/x-other");
  SetDefault("Corvelle_File\\shell\\edit\\command", "/usr/bin/editor %1");
  MakeDefHandler("vol");
  EXPECT_EQ(Default(".vol"), "Corvelle_File");
  EXPECT_EQ(OpenKey(Hive::ClassesRoot, ".vol")->ReadString("Content Type"), "application/x-other");
  EXPECT_EQ(Default("Corvelle_File\\shell\\edit\\command"), "/usr/bin/editor %1");
}

// The first registration creates the hive file, which is why stat can be asserted. The second must
// find its three values already in place and skip the write altogether.
TEST(FileAssociation, SecondRegistrationLeavesTheHiveFileAlone) {
  test::ScopedRegistry registry;
  MakeDefHandler("vol");
  const std::string hive = platform::HiveFilePath(Hive::ClassesRoot);
  struct stat before {};
  ASSERT_EQ(::stat(hive.c_str(), &before), 0);
  MakeDefHandler("vol");
  struct stat after {};
  ASSERT_EQ(::stat(hive.c_str(), &after), 0);
  // A rewrite replaces the file: a new inode and a new change time.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  // Not even an attempt: with changes blocked, any write would throw.
  test::BlockClassesHiveChanges();
  EXPECT_NO_THROW(MakeDefHandler("vol"));
}

// Goes through three failures in turn: a value of the wrong type, a refused write, and a registry
// folder that cannot exist. The inner braces end each scoped registry before the next setup
// begins.
TEST(FileAssociation, RegistryFailuresReachTheCaller) {
  {
    test::ScopedRegistry registry;
    // A number where the check expects a string makes the read throw. That differs from an absent
    // value, which just clears the flag.
    CreateKey(Hive::ClassesRoot, ".vol").WriteValue("", platform::RegistryValue::Dword(1));
    bool defVolHandler = true;
    try {
      IsFileHandler("vol", defVolHandler);
      ADD_FAILURE() << "no error";
    } catch (const platform::ERegistryError& e) {
      EXPECT_STREQ(e.what(), "Invalid data type for ''");
    }
  }
  {
    test::ScopedRegistry registry;
    // The foreign owner makes a write necessary. Had .vol already held the right name,
    // registration could have passed over it without meeting the block.
    SetDefault(".vol", "Other_File");
    test::BlockClassesHiveChanges();
    try {
      MakeDefHandler("vol");
      ADD_FAILURE() << "no error";
    } catch (const platform::ERegistryError& e) {
      EXPECT_STREQ(e.what(), "Failed to set data for ''");
    }
  }
  test::TempDir dir;
  test::WriteFile(dir.File("file"), std::string("not a directory"));
  // The parent of this registry path is a regular file, so no folder can be made below it. Reading
  // treats that as an empty registry and reports false without an error, while writing throws at
  // the first key, .vol.
  const test::ScopedEnv env("CORVELLE_REGISTRY_DIR", dir.File("file") + "/registry");
  bool defVolHandler = true;
  IsFileHandler("vol", defVolHandler);
  EXPECT_FALSE(defVolHandler);
  try {
    MakeDefHandler("vol");
    ADD_FAILURE() << "no error";
  } catch (const platform::ERegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to create key \\.vol");
  }
}

// The freedesktop side: with the desktop entry where a desktop finds it, the
// user's own choice names the program first in the user's mimeapps.list.
class DesktopAssociation : public ::testing::Test {
 protected:
  void InstallEntry(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir + "/applications");
    test::WriteFile(dataDir + "/applications/corvelle.desktop", std::string("[Desktop Entry]\n"));
  }
  std::string MimeApps() const { return registry.ConfigHome() + "/mimeapps.list"; }
  std::string UserDefault() const {
    return platform::ProfileFile(MimeApps())
        .Read("Default Applications", kVolumeMimeType)
        .value_or("<none>");
  }

  test::ScopedRegistry registry;
  // Members are initialised in order of declaration, so this reads XDG_DATA_DIRS once the scoped
  // registry is in place. The variable must be set, as a std::string cannot be built from a null
  // pointer, and its value is used as one folder, not as a list.
  const std::string systemData = std::string(std::getenv("XDG_DATA_DIRS"));
};

TEST_F(DesktopAssociation, TheDefaultPutsTheProgramFirstAndKeepsEveryOtherLine) {
  InstallEntry(systemData);
  std::filesystem::create_directories(registry.ConfigHome());
  const std::string chosen =
      "[Default Applications]\ntext/plain=editor.desktop\n"
      "application/x-corvelle-volume=other.desktop;\n"
      "[Added Associations]\nimage/png=viewer.desktop;\n";
  test::WriteFile(MimeApps(), chosen);
  // The registry's check and repair leave the desktop's default alone.
  MakeDefHandler("vol");
  EXPECT_EQ(Default(".vol"), "Corvelle_File");
  EXPECT_TRUE(Checked()) << "the check looks at the program's own store";
  EXPECT_EQ(test::ReadText(MimeApps()), chosen);

  EXPECT_TRUE(MakeDesktopDefault());
  // The program goes in front of the earlier choice instead of replacing it: "other.desktop;"
  // becomes "corvelle.desktop;other.desktop;".
  EXPECT_EQ(UserDefault(), "corvelle.desktop;other.desktop;");
  const std::string text = test::ReadText(MimeApps());
  EXPECT_NE(text.find("text/plain=editor.desktop\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Added Associations]\nimage/png=viewer.desktop;\n"), std::string::npos)
      << text;

  // Nothing is written outside the user's configuration: the data folders
  // hold only the entry, and a second time writes nothing at all.
  EXPECT_EQ(test::FileNames(systemData + "/applications"),
            std::vector<std::string>{"corvelle.desktop"});
  EXPECT_FALSE(std::filesystem::exists(registry.DataHome()));
  const auto written = std::filesystem::last_write_time(MimeApps());
  // The call still returns true when the program already comes first, so true means the default is
  // in place, not that something was written. The equal write time shows the file was left alone.
  EXPECT_TRUE(MakeDesktopDefault());
  EXPECT_EQ(std::filesystem::last_write_time(MimeApps()), written);
}

TEST_F(DesktopAssociation, WithoutTheDesktopEntryNothingIsWritten) {
  EXPECT_FALSE(MakeDesktopDefault());
  EXPECT_FALSE(std::filesystem::exists(MimeApps()));
  // An entry in the user's own data folder counts as installed.
  InstallEntry(registry.DataHome());
  EXPECT_TRUE(MakeDesktopDefault());
  EXPECT_EQ(UserDefault(), "corvelle.desktop;");
}

TEST_F(DesktopAssociation, AnUnwritableConfigurationFailsWithTheProfileMessage) {
  InstallEntry(systemData);
  // The configuration "folder" is a file: nothing can be created in it.
  test::WriteFile(registry.ConfigHome(), std::string("not a directory"));
  try {
    MakeDesktopDefault();
    ADD_FAILURE() << "no error";
  } catch (const platform::EProfileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + MimeApps());
  }
}

}  // namespace
}  // namespace corvelle::program
