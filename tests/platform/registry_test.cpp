/*
 * Exercises the registry, which keeps each hive as a REGEDIT4 text file in a directory chosen by
 * environment variables. CreateKey and OpenKey yield RegistryKey objects whose reads and writes go
 * to that file, so the tests check both the values returned and the text on disk. A ScopedRegistry
 * has to be alive before a hive is touched, because HiveFilePath depends on the environment.
 * Failures arrive as ERegistryError, and the tests compare their texts. The last test forks two
 * writers on one hive to show that no change is lost.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/support/scoped_registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

using test::ReadText;
using test::ScopedEnv;
using test::ScopedRegistry;
using test::TempDir;
using test::WriteFile;

// Runs `body` and returns the message of the ERegistryError it throws.
template <typename Body>
std::string RegistryError(Body body) {
  // Only ERegistryError is caught; another exception type escapes and fails the calling test.
  try {
    body();
  } catch (const ERegistryError& e) {
    return e.what();
  }
  // This marker holds no path and matches none of the expected messages, so a call that wrongly
  // succeeds fails the comparison.
  return "(no error)";
}

// Plants a hive's raw text before the registry has written anything, which is why the directory
// has to be made here. `reg` must be the live ScopedRegistry, since HiveFilePath does not take it
// as an argument.
void WriteHive(const ScopedRegistry& reg, Hive hive, const std::string& text) {
  std::filesystem::create_directories(reg.Dir());
  WriteFile(HiveFilePath(hive), text);
}

TEST(Registry, CreateOpenWriteReadAsTheFileShowsIt) {
  ScopedRegistry reg;
  EXPECT_FALSE(OpenKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle"));
  RegistryKey key = CreateKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle");
  EXPECT_EQ(key.Path(), "Software\\Thrandor\\Corvelle");
  EXPECT_FALSE(key.HasSubKey("Settings"));
  EXPECT_EQ(key.ReadString("Sound"), std::nullopt);

  // The leading backslash is accepted and dropped: the key lands under the same parents as the one
  // created without it.
  CreateKey(Hive::CurrentUser, "\\Software\\Thrandor\\Corvelle\\Settings")
      .WriteString("Sound", "0");
  EXPECT_TRUE(key.HasSubKey("settings")) << "names match without letter case";
  // Part of a name is not a match: "Sett" must not find "Settings".
  EXPECT_FALSE(key.HasSubKey("Sett"));
  auto settings = OpenKey(Hive::CurrentUser, "software\\THRANDOR\\corvelle\\Settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->ReadString("SOUND"), "0");
  settings->WriteString("sound", "1");  // replaces, keeping the stored spelling
  // The empty name is the key's default value, which the file shows as "@=".
  settings->WriteString("", "default");
  EXPECT_EQ(settings->ReadString(""), "default");
  EXPECT_TRUE(OpenKey(Hive::CurrentUser, "Software\\Thrandor")) << "parents are created";
  EXPECT_TRUE(OpenKey(Hive::CurrentUser, "")) << "the root always opens";

  EXPECT_EQ(ReadText(HiveFilePath(Hive::CurrentUser)),
            "REGEDIT4\n"
            "\n[HKEY_CURRENT_USER\\Software]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Thrandor]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Thrandor\\Corvelle]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Thrandor\\Corvelle\\Settings]\n"
            "\"Sound\"=\"1\"\n"
            "@=\"default\"\n");
  EXPECT_FALSE(std::filesystem::exists(HiveFilePath(Hive::ClassesRoot))) << "hives are separate";
}

TEST(Registry, HivesAreSeparateFiles) {
  ScopedRegistry reg;
  CreateKey(Hive::ClassesRoot, ".vol").WriteString("", "Corvelle_File");
  EXPECT_FALSE(OpenKey(Hive::CurrentUser, ".vol"));
  EXPECT_EQ(OpenKey(Hive::ClassesRoot, ".VOL")->ReadString(""), "Corvelle_File");
  EXPECT_EQ(ReadText(reg.Dir() + "/HKEY_CLASSES_ROOT.reg"),
            "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.vol]\n@=\"Corvelle_File\"\n");
}

TEST(Registry, TextsThatNeedEscapingRoundTrip) {
  ScopedRegistry reg;
  RegistryKey key = CreateKey(Hive::ClassesRoot, "Corvelle_File\\shell\\open\\command");
  // Quotes, backslashes and line breaks would break a quoted one-line value if stored raw. The
  // empty text must come back as an empty string, not as a missing value.
  const std::string texts[] = {"/opt/my \"odd\" dir\\corvelle %1", "two\nlines\r\n", "", "ünï"};
  for (const auto& text : texts) {
    key.WriteString("v", text);
    EXPECT_EQ(key.ReadString("v"), text);
    EXPECT_EQ(key.ReadValue("v")->type, RegistryType::String);
  }
}

TEST(Registry, TypedValuesReadWithTheirTypeAndSurviveRewrites) {
  ScopedRegistry reg;
  // Written by hand to cover what WriteString does not produce: a dword, raw bytes continued on a
  // second line by a backslash, and hex forms with a type number in brackets.
  const std::string hive =
      "REGEDIT4\r\n"
      "\r\n"
      "; kept by hand\r\n"
      "[HKEY_CURRENT_USER\\Software\\Thrandor\\Corvelle\\Settings]\r\n"
      "\"Size\"=dword:0000001f\r\n"
      "\"Blob\"=hex:01,ff,\\\r\n"
      "  10\r\n"
      "\"Multi\"=hex(7):61,00,00\r\n"
      "\"Text\"=hex(1):68,69,00\r\n"
      "\"Expand\"=hex(2):25,48,4f,4d,45,25,00\r\n";
  WriteHive(reg, Hive::CurrentUser, hive);
  auto key = OpenKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle\\Settings");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadValue("Size"), RegistryValue::Dword(31));
  // The backslash joins the two lines, so 01, ff and the 10 from the next line form one value of
  // three bytes.
  EXPECT_EQ(key->ReadValue("Blob"), RegistryValue::Binary({0x01, 0xff, 0x10}));
  EXPECT_EQ(key->ReadValue("Multi"), RegistryValue::Binary({0x61, 0, 0}, 7));
  // hex(1) is a string given as bytes: 68 69 00 reads as "hi", without the closing zero.
  EXPECT_EQ(key->ReadString("Text"), "hi");
  EXPECT_EQ(RegistryError([&] { key->ReadString("Size"); }), "Invalid data type for 'Size'");
  EXPECT_EQ(RegistryError([&] { key->ReadString("Blob"); }), "Invalid data type for 'Blob'");
  EXPECT_EQ(RegistryError([&] { key->ReadString("Multi"); }), "Invalid data type for 'Multi'");
  // A string to be expanded is text too; it keeps its type.
  EXPECT_EQ(key->ReadString("Expand"), "%HOME%");

  // This write stores the hive again, so the reads after it prove that values of other types,
  // which it did not touch, come through unchanged.
  key->WriteString("Mode", "1");
  EXPECT_EQ(key->ReadValue("Size"), RegistryValue::Dword(31));
  EXPECT_EQ(key->ReadValue("Blob"), RegistryValue::Binary({0x01, 0xff, 0x10}));
  EXPECT_EQ(key->ReadValue("Multi"), RegistryValue::Binary({0x61, 0, 0}, 7));
  EXPECT_EQ(key->ReadString("Text"), "hi");
  EXPECT_EQ(key->ReadString("Mode"), "1");
  // Unlike ReadString, ReadValue shows the raw bytes, closing zero included, along with type 2.
  EXPECT_EQ(key->ReadValue("Expand"), RegistryValue::Binary({'%', 'H', 'O', 'M', 'E', '%', 0}, 2));
}

TEST(Registry, InvalidHiveIsReportedWithItsPathAndNeverReplaced) {
  // One defect for each text: no header, a value before any key, a key of another hive, an
  // unclosed bracket, an unclosed quote, an unknown value form, a dword of nine digits and a bad
  // hex digit.
  const std::string cases[] = {
      "not a hive\n",
      "REGEDIT4\n\"Orphan\"=\"value before any key\"\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Sound\"=\"0\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Sound\"=maybe\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Size\"=dword:123456789\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Blob\"=hex:1g\n",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    ScopedRegistry reg;
    WriteHive(reg, Hive::CurrentUser, text);
    const std::string path = HiveFilePath(Hive::CurrentUser);
    // Opening and creating must both fail and name the file. Treating a damaged hive as empty
    // would let CreateKey overwrite what the user still has in it.
    EXPECT_NE(RegistryError([] { OpenKey(Hive::CurrentUser, "Software"); }).find(path),
              std::string::npos);
    EXPECT_NE(RegistryError([] { CreateKey(Hive::CurrentUser, "Software\\New"); }).find(path),
              std::string::npos);
    EXPECT_EQ(ReadText(path), text);
  }
}

TEST(Registry, APipeOrDirectoryAsAHiveOrProfileIsUnreadableNotAWait) {
  // Each reader is run aside; should it wait on the pipe, a writer that
  // comes and goes at once ends the wait and the case fails instead of
  // hanging the tests.
  const auto readsPromptly = [](const std::string& path, const std::function<void()>& read) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    // Without O_NONBLOCK this open could itself wait for a reader. With it, the open fails at once
    // if nobody is reading, hence the check before close.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    // The reader uses variables of the caller by reference, so it has to finish before this
    // returns.
    done.wait();
    return false;
  };
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a directory");
    ScopedRegistry reg;
    std::filesystem::create_directories(reg.Dir());
    const std::string hive = HiveFilePath(Hive::CurrentUser);
    const auto make = [&](const std::string& path) {
      if (pipe)
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      else
        std::filesystem::create_directory(path);
    };
    make(hive);
    std::string error;
    EXPECT_TRUE(readsPromptly(
        hive, [&] { error = RegistryError([] { OpenKey(Hive::CurrentUser, "Software"); }); }));
    EXPECT_NE(error.find("Cannot read registry file " + hive), std::string::npos) << error;

    const std::string profilePath = reg.Dir() + "/Corvelle.dat";
    make(profilePath);
    ProfileFile profile(profilePath);
    // Starts with a text so that the nullopt checked below must come from the read itself.
    std::optional<std::string> value = "unread";
    EXPECT_TRUE(readsPromptly(profilePath, [&] { value = profile.Read("Settings", "Sound"); }));
    EXPECT_EQ(value, std::nullopt);
    EXPECT_TRUE(readsPromptly(profilePath, [&] {
      EXPECT_THROW(profile.WriteString("Settings", "Sound", "1"), EProfileError);
    }));
    EXPECT_EQ(std::filesystem::is_fifo(profilePath), pipe) << "never replaced";
  }
}

TEST(Registry, EmptyHiveFileIsAnEmptyHive) {
  ScopedRegistry reg;
  // A file of no bytes lacks even the REGEDIT4 header, yet it counts as a new hive and not as an
  // invalid one.
  WriteHive(reg, Hive::CurrentUser, "");
  EXPECT_FALSE(OpenKey(Hive::CurrentUser, "Software"));
  CreateKey(Hive::CurrentUser, "Software");
  EXPECT_TRUE(OpenKey(Hive::CurrentUser, "Software"));
}

TEST(Registry, FailuresCarryThePlatformTexts) {
  TempDir dir;
  WriteFile(dir.File("file"), std::string("a file, not a directory"));
  {
    // The registry directory would lie beneath a regular file, so it cannot be created, not even
    // by root.
    const ScopedEnv env("CORVELLE_REGISTRY_DIR", dir.File("file") + "/registry");
    EXPECT_EQ(RegistryError([] { CreateKey(Hive::ClassesRoot, ".vol"); }),
              "Failed to create key \\.vol");
    // Opening only reads, so a hive that cannot exist means "no such key" and not an error.
    EXPECT_FALSE(OpenKey(Hive::ClassesRoot, ".vol"));
  }
  ScopedRegistry reg;
  // The doubled backslash leaves an empty name between "a" and "b". Creating such a key is an
  // error, while opening it just finds nothing. The message puts one more backslash in front of
  // the path as given.
  EXPECT_EQ(RegistryError([] { CreateKey(Hive::CurrentUser, "a\\\\b"); }),
            "Failed to create key \\a\\\\b");
  EXPECT_FALSE(OpenKey(Hive::CurrentUser, "a\\\\b"));
  RegistryKey key = CreateKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle\\Settings");
  EXPECT_EQ(RegistryError([&] { key.WriteString("bad\nname", "1"); }),
            "Failed to set data for 'bad\nname'");
  // The hive's directory turns into a file under the open key.
  std::filesystem::remove_all(reg.Dir());
  // The key object outlives its directory. The next write has to notice that the hive can no
  // longer be stored and report it with the value's name.
  WriteFile(reg.Dir(), std::string("in the way"));
  EXPECT_EQ(RegistryError([&] { key.WriteString("Sound", "1"); }),
            "Failed to set data for 'Sound'");
}

TEST(Registry, DirectoryComesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> own, xdg, home;
    std::string expected;
  };
  // The program's own variable wins and is used as it stands; the other two get a subdirectory
  // appended. An empty own variable counts as not set, and a relative XDG_CONFIG_HOME is passed
  // over in favour of HOME.
  const Case cases[] = {
      {"/r", "/x", "/h", "/r"},
      {std::nullopt, "/x", "/h", "/x/corvelle/registry"},
      {"", "/x", "/h", "/x/corvelle/registry"},
      {std::nullopt, std::nullopt, "/h", "/h/.config/corvelle/registry"},
      {std::nullopt, "relative", "/h", "/h/.config/corvelle/registry"},
  };
  for (const auto& c : cases) {
    const ScopedEnv own("CORVELLE_REGISTRY_DIR", c.own), xdg("XDG_CONFIG_HOME", c.xdg),
        home("HOME", c.home);
    EXPECT_EQ(RegistryDirectory(), c.expected);
  }
  const ScopedEnv own("CORVELLE_REGISTRY_DIR", "/r");
  EXPECT_EQ(HiveFilePath(Hive::CurrentUser), "/r/HKEY_CURRENT_USER.reg");
  EXPECT_EQ(HiveFilePath(Hive::ClassesRoot), "/r/HKEY_CLASSES_ROOT.reg");
}

TEST(Registry, ALinkedHiveIsWrittenThroughTheLink) {
  ScopedRegistry reg;
  TempDir elsewhere;
  const std::string target = elsewhere.File("hive.reg");
  WriteFile(target, std::string("REGEDIT4\n"));
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  std::filesystem::create_directories(reg.Dir());
  std::filesystem::create_symlink(target, HiveFilePath(Hive::CurrentUser));
  CreateKey(Hive::CurrentUser, "Software").WriteString("a", "b");
  // Renaming a new file over the link's own path would leave a regular file here and the target
  // unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(HiveFilePath(Hive::CurrentUser)));
  EXPECT_EQ(ReadText(target), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n");
  // The mode set above must survive the write, whether the target is rewritten or replaced.
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
}

// Two programs changing one hive at the same moment keep both changes.
TEST(Registry, ConcurrentWritersKeepEachOthersValues) {
  ScopedRegistry reg;
  CreateKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle");
  constexpr int kValues = 40;
  pid_t children[2];
  for (int writer = 0; writer < 2; ++writer) {
    children[writer] = ::fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] == 0) {
      // Test failures recorded in a child would not reach the parent, so an exception is turned
      // into the exit status, and _exit keeps the child from going on with the rest of the test
      // run.
      int status = 0;
      try {
        RegistryKey key = CreateKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle");
        for (int i = 0; i < kValues; ++i)
          key.WriteString("w" + std::to_string(writer) + "_" + std::to_string(i),
                          std::to_string(i));
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
  }
  // Both writers must be done before the hive is read, or values still to come would look lost.
  for (const pid_t child : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto key = OpenKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle");
  ASSERT_TRUE(key);
  // All 80 values must be there, 40 from each writer. If one writer stored a hive it had read
  // before the other's change, that change would be gone and its value would read as nullopt.
  for (int writer = 0; writer < 2; ++writer)
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(key->ReadString("w" + std::to_string(writer) + "_" + std::to_string(i)),
                std::to_string(i));
}

}  // namespace
}  // namespace corvelle::platform
