/*
 * Exercises the loading and writing of preferences on two stores, the registry and a settings
 * file, inside a scoped registry and a temporary folder. The first load copies the file's
 * preferences into the registry; later loads take them from the registry and still read the
 * filters from the file. The results land in shared objects reached through Settings() and
 * FilterString(), which is why the fixture resets both before each test. The failure tests depend
 * on the order in which keys are opened, created and written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.h"
#include "program/settings_file.h"
#include "program/settings_store.h"
#include "tests/support/scoped_registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::program {
namespace {

using platform::CreateKey;
using platform::EProfileError;
using platform::ERegistryError;
using platform::Hive;
using platform::OpenKey;
using test::ReadText;
using test::ScopedRegistry;
using test::TempDir;
using test::WriteFile;

// The key that both the registry store and LoadSettings use, spelled out so that tests can plant
// and inspect values without going through them.
constexpr char kSettingsKey[] = "Software\\Thrandor\\Corvelle\\Settings";

// The caller names the error type. An exception of an unrelated type escapes and fails the test,
// and "(no error)" makes a missing exception show up in the comparison.
template <typename Error, typename Body>
std::string ErrorText(Body body) {
  try {
    body();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// The eight preferences as the registry holds them, in stored order.
std::string RegistryPreferences() {
  // A missing key and a missing value read differently: "(no key)" for the first, "Size=? " for
  // the second. Each pair ends in a space, so the expected texts do too.
  auto key = OpenKey(Hive::CurrentUser, kSettingsKey);
  if (!key) return "(no key)";
  std::string out;
  for (const char* name : {kSound, kMethod, kSize, kMode, kType, kBytes, kRestore, kHandler})
    out += std::string(name) + "=" + key->ReadString(name).value_or("?") + " ";
  return out;
}

// Each test starts from a program that has not loaded anything yet.
class SettingsTest : public ::testing::Test {
 protected:
  // "stale" is a text no test file yields: if it survives, loading stopped before the filters; if
  // it becomes "", they were read and found empty.
  void SetUp() override {
    Settings() = TSettings{};
    FilterString() = "stale";
  }
  ScopedRegistry registry_;
  TempDir dir_;
  // Has to follow dir_, which its initialiser uses. This is just a path; the file is absent until
  // a test writes it.
  std::string file_ = dir_.File("Corvelle.dat");
};

TEST_F(SettingsTest, FirstStartWithoutSettingsFileStoresTheDefaults) {
  LoadSettings(file_);
  EXPECT_EQ(Settings(), TSettings{});
  EXPECT_TRUE(Settings().Handler);
  EXPECT_EQ(FilterString(), "");
  EXPECT_EQ(RegistryPreferences(),
            "Sound=0 Method=0 Size=0 Mode=0 Type=0 Bytes=0 Restore=0 Handler=1 ");
  // Written in that order, too.
  const std::string hive = ReadText(platform::HiveFilePath(Hive::CurrentUser));
  // Compares positions in the hive's text. A missing second name would give npos and pass, but the
  // check above already covers the presence of all eight.
  EXPECT_LT(hive.find("\"Sound\""), hive.find("\"Method\""));
  EXPECT_LT(hive.find("\"Restore\""), hive.find("\"Handler\""));
  EXPECT_FALSE(std::filesystem::exists(file_)) << "the settings file is only read";
}

TEST_F(SettingsTest, FirstStartCopiesTheFileThenOnlyFiltersFollowIt) {
  WriteFile(file_, std::string("[Settings]\nSound=1\nMethod=-1\nSize=3\nMode=1\nType=5\n"
                               "Bytes=$10\nRestore=2\nHandler=0\n[Filters]\na=*.vol\nb=*.*\n"));
  LoadSettings(file_);
  // Two values change on the way in: $10 is hexadecimal and becomes 16, and Restore=2 becomes
  // true, stored as 1.
  const TSettings copied{true, -1, 3, 1, 5, 16, true, false};
  EXPECT_EQ(Settings(), copied);
  EXPECT_EQ(FilterString(), "*.vol|*.*|");
  EXPECT_EQ(RegistryPreferences(),
            "Sound=1 Method=-1 Size=3 Mode=1 Type=5 Bytes=16 Restore=1 Handler=0 ");

  // Second start: the file's preferences no longer count, its filters do.
  WriteFile(file_, std::string("[Settings]\nSound=0\nSize=0\nHandler=1\n[Filters]\nt=*.txt\n"));
  // Cleared so that the values compared below must come from the second load.
  Settings() = TSettings{};
  LoadSettings(file_);
  EXPECT_EQ(Settings(), copied);
  EXPECT_EQ(FilterString(), "*.txt|");
  EXPECT_EQ(RegistryPreferences(),
            "Sound=1 Method=-1 Size=3 Mode=1 Type=5 Bytes=16 Restore=1 Handler=0 ")
      << "nothing is written once the registry has the preferences";
}

TEST_F(SettingsTest, StoredTextsReadAsIntegersInBothStores) {
  struct Case {
    const char* text;
    std::int32_t expected;  // read with the fallback 42
  };
  // 0x and $ both introduce hexadecimal and a leading space is skipped, but the whole text must be
  // a number: "7x" and a bare "0x" give the fallback.
  const Case cases[] = {{"0x10", 16}, {"$1F", 31}, {"0x", 42}, {"abc", 42},
                        {"-1", -1},   {" 7", 7},   {"", 42},   {"7x", 42}};
  TRegistrySettings registry;
  // Both stores are made before anything is stored, and the text changes on each pass, so a read
  // has to see the current contents and not those at construction.
  TFileSettings file(file_);
  for (const auto& c : cases) {
    CreateKey(Hive::CurrentUser, kSettingsKey).WriteString(kBytes, c.text);
    WriteFile(file_, "[Settings]\nBytes=" + std::string(c.text) + "\n");
    EXPECT_EQ(registry.ReadInteger(kSettingsSection, kBytes, 42), c.expected) << c.text;
    EXPECT_EQ(file.ReadInteger(kSettingsSection, kBytes, 42), c.expected) << c.text;
  }
  struct BoolCase {
    const char* text;
    bool fallback, expected;
  };
  // A nonzero number is true even against a false fallback, as "2" shows; "yes" is no number, so
  // it returns whichever fallback was given.
  const BoolCase bools[] = {{"2", false, true},
                            {"0", true, false},
                            {"-1", false, true},
                            {"yes", true, true},
                            {"yes", false, false}};
  for (const auto& c : bools) {
    CreateKey(Hive::CurrentUser, kSettingsKey).WriteString(kSound, c.text);
    WriteFile(file_, "[Settings]\nSound=" + std::string(c.text) + "\n");
    EXPECT_EQ(registry.ReadBool(kSettingsSection, kSound, c.fallback), c.expected) << c.text;
    EXPECT_EQ(file.ReadBool(kSettingsSection, kSound, c.fallback), c.expected) << c.text;
  }
  // Missing section or key: the fallback.
  EXPECT_EQ(registry.ReadInteger("Nowhere", kSize, 9), 9);
  EXPECT_EQ(registry.ReadInteger(kSettingsSection, "Nothing", 9), 9);
  EXPECT_TRUE(registry.ReadBool("Nowhere", kHandler, true));
  EXPECT_EQ(file.ReadInteger("Nowhere", kSize, 9), 9);
}

TEST_F(SettingsTest, FilterStringFollowsTheFiltersSection) {
  struct Case {
    std::string section, expected;
  };
  // Each value is followed by a bar, an empty one too, hence "*.vol||". Section names ignore case,
  // lines starting with ";" are skipped, and a repeated name adds both its values instead of
  // replacing the first.
  const Case cases[] = {
      {"[Filters]\na=*.vol\nb=*.*\n", "*.vol|*.*|"},
      {"[Filters]\na=*.vol\nb=\n", "*.vol||"},
      {"[Filters]\n", ""},
      {"[Settings]\nSize=1\n", ""},
      {"[filters]\nx=*.a\n; y=*.b\nx=*.c\n[Other]\nz=*.d\n", "*.a|*.c|"},
      // A name without "=" has no value: it reads as "*.*".
      {"[Filters]\na=*.vol\nText files\n", "*.vol|*.*|"},
  };
  for (const auto& c : cases) {
    WriteFile(file_, c.section);
    // The registry lasts through the loop, so from the second row on the preferences are already
    // stored, yet the filters must follow the file.
    LoadSettings(file_);
    EXPECT_EQ(FilterString(), c.expected) << c.section;
  }
}

TEST_F(SettingsTest, NonStringRegistryValueStopsLoadingAtThatValue) {
  // Having the key in place makes this a later start, so LoadSettings reads the registry instead
  // of copying the file.
  CreateKey(Hive::CurrentUser, kSettingsKey).WriteString(kSound, "1");
  OpenKey(Hive::CurrentUser, kSettingsKey)->WriteString(kMethod, "-1");
  OpenKey(Hive::CurrentUser, kSettingsKey)->WriteValue(kSize, platform::RegistryValue::Dword(3));
  WriteFile(file_, std::string("[Filters]\na=*.vol\n"));
  EXPECT_EQ(ErrorText<ERegistryError>([&] { LoadSettings(file_); }),
            "Invalid data type for 'Size'");
  // Values are read in stored order: Sound and Method arrive before the number under Size throws,
  // and Size keeps its default of 0.
  EXPECT_TRUE(Settings().Sound);
  EXPECT_EQ(Settings().Method, -1);
  EXPECT_EQ(Settings().Size, 0);
  EXPECT_EQ(FilterString(), "stale") << "the filters are not reached";
}

TEST_F(SettingsTest, WritesOnEitherStoreAsDecimalTextAndZeroOrOne) {
  TRegistrySettings registry;
  EXPECT_FALSE(registry.HasSection(kSettingsSection));
  registry.WriteInteger(kSettingsSection, kBytes, -5);
  registry.WriteBool(kSettingsSection, kRestore, true);
  registry.WriteBool(kSettingsSection, kHandler, false);
  EXPECT_TRUE(registry.HasSection(kSettingsSection)) << "the subkey is created";
  auto key = OpenKey(Hive::CurrentUser, kSettingsKey);
  EXPECT_EQ(key->ReadString(kBytes), "-5");
  EXPECT_EQ(key->ReadString(kRestore), "1");
  EXPECT_EQ(key->ReadString(kHandler), "0");

  WriteFile(file_, std::string("; defaults\n[Settings]\nBytes=0\n[Filters]\nAll=*.*\n"));
  TFileSettings file(file_);
  // Bytes exists and changes in place. Restore and Sound are new and go to the end of their
  // section, ahead of [Filters], in the order written; the comment line stays.
  file.WriteInteger(kSettingsSection, kBytes, -5);
  file.WriteBool(kSettingsSection, kRestore, true);
  file.WriteBool(kSettingsSection, kSound, false);
  EXPECT_EQ(ReadText(file_),
            "; defaults\n[Settings]\nBytes=-5\nRestore=1\nSound=0\n[Filters]\nAll=*.*\n");
}

TEST_F(SettingsTest, WriteFailuresCarryTheirTexts) {
  // The folder is missing, which goes unnoticed until the first write.
  TFileSettings unwritable(dir_.File("no-such-dir/Corvelle.dat"));
  EXPECT_EQ(
      ErrorText<EProfileError>([&] { unwritable.WriteBool(kSettingsSection, kRestore, true); }),
      "Unable to write to " + dir_.File("no-such-dir/Corvelle.dat"));

  TRegistrySettings registry;
  registry.WriteInteger(kSettingsSection, kSize, 1);
  // The registry's directory becomes unusable under the open key.
  std::filesystem::remove_all(registry_.Dir());
  // A plain file under the directory's name keeps it from being created again.
  WriteFile(registry_.Dir(), std::string("in the way"));
  EXPECT_EQ(ErrorText<ERegistryError>([&] { registry.WriteInteger(kSettingsSection, kSize, 2); }),
            "Failed to create key \\Software\\Thrandor\\Corvelle\\Settings");
  // Names the parent key: LoadSettings fails there, before it reaches Settings.
  EXPECT_EQ(ErrorText<ERegistryError>([&] { LoadSettings(file_); }),
            "Failed to create key \\Software\\Thrandor\\Corvelle");
}

TEST_F(SettingsTest, RegistryThatCannotChangeFailsTheFirstRunCopy) {
  TRegistrySettings registry;
  // Creates the program's key as well, so LoadSettings below gets past it and fails one level
  // deeper than in the test above.
  registry.WriteInteger("Other", kSize, 1);
  // The keys still open, but nothing can be stored: a directory stands where
  // the hive's lock file goes.
  const std::string lock = registry_.Dir() + "/.HKEY_CURRENT_USER.reg.lock";
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  // The key is there to open, so the failure comes from storing the value and names Size.
  EXPECT_EQ(ErrorText<ERegistryError>([&] { registry.WriteInteger("Other", kSize, 2); }),
            "Failed to set data for 'Size'");
  EXPECT_EQ(ErrorText<ERegistryError>([&] { LoadSettings(file_); }),
            "Failed to create key \\Software\\Thrandor\\Corvelle\\Settings");
  EXPECT_EQ(Settings(), TSettings{}) << "the file's (default) values were read first";
  // The failed copy leaves no key behind that could pass for stored preferences.
  EXPECT_FALSE(OpenKey(Hive::CurrentUser, kSettingsKey));
}

TEST(SettingsFile, TheShippedDefaultLivesBesideTheBuiltExecutable) {
  EXPECT_EQ(ShippedSettingsFilePath(), platform::ExecutableDirectory() + "Corvelle.dat");
  const TFileSettings shipped(ShippedSettingsFilePath());
  // The fallbacks differ from the expected values, so a missing file or key cannot pass for the
  // right answer.
  EXPECT_EQ(shipped.ReadInteger(kSettingsSection, kSize, -7), 1);
  EXPECT_TRUE(shipped.ReadBool(kSettingsSection, kHandler, false));
  EXPECT_TRUE(shipped.Filters().starts_with("*.*|*.vol|")) << shipped.Filters();
}

}  // namespace
}  // namespace corvelle::program
