/*
 * Exercises ProfileFile, which looks up and changes "[section]" and "key=value" lines in a text
 * file. Reads are lenient: a missing or unreadable file acts as an empty one. Writes are strict:
 * they change just the line concerned, or throw EProfileError and leave the file as it was. Tests
 * that write compare the whole file afterwards, so stray changes to other lines show up too.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/profile.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteFile;

// An entry without "=" shows as "(none)", which keeps it apart from an entry with an empty value,
// such as "a=".
std::vector<std::string> Values(const std::vector<ProfileEntry>& entries) {
  std::vector<std::string> values;
  for (const auto& e : entries) values.push_back(e.value.value_or("(none)"));
  return values;
}

std::vector<std::string> Keys(const std::vector<ProfileEntry>& entries) {
  std::vector<std::string> keys;
  for (const auto& e : entries) keys.push_back(e.key);
  return keys;
}

TEST(Profile, ReadsByTheProfileRules) {
  TempDir dir;
  const std::string path = dir.File("Corvelle.dat");
  // Repeated names are planted on purpose: "Size" and "size" in one section, and a second
  // "[SETTINGS]" holding the only "Mode". The blanks inside "[ settings ]" and around "Size = 3"
  // must be trimmed for the lookups to match.
  WriteFile(path, std::string("stray=before any section\r\n"
                              "; comment\r\n"
                              "[ settings ]\r\n"
                              "  Size = 3 \r\n"
                              "Quoted=\"  spaced  \"\r\n"
                              "no equals sign\r\n"
                              "size=4\r\n"
                              "[Filters]\r\n"
                              "b=*.vol\r\n"
                              "a=\r\n"
                              ";c=*.txt\r\n"
                              "B=*.*\r\n"
                              "[SETTINGS]\r\n"
                              "Mode=1\r\n"));
  const ProfileFile file(path);
  EXPECT_EQ(file.ReadString("Settings", "SIZE", "x"), "3") << "first key of a name counts";
  // The quotes are removed after trimming, so the blanks inside them survive.
  EXPECT_EQ(file.ReadString("Settings", "Quoted", "x"), "  spaced  ");
  EXPECT_EQ(file.Read("Settings", "Mode"), std::nullopt) << "first section of a name counts";
  EXPECT_EQ(file.Read("Settings", "stray"), std::nullopt);
  EXPECT_EQ(file.Read("Missing", "Size"), std::nullopt);
  EXPECT_EQ(file.ReadInteger("Settings", "Size", 9), 3);
  EXPECT_EQ(file.ReadInteger("Settings", "Quoted", 9), 9) << "not a number";
  EXPECT_EQ(file.ReadInteger("Settings", "Missing", 9), 9);
  // Listing differs from lookup: it keeps file order and returns both "b" and "B", although a read
  // by name would find only the first. The commented-out "c" is skipped.
  EXPECT_EQ(Keys(file.SectionEntries("filters")), (std::vector<std::string>{"b", "a", "B"}));
  EXPECT_EQ(Values(file.SectionEntries("Filters")), (std::vector<std::string>{"*.vol", "", "*.*"}));
  // A line without "=" is a name without a value: listed, read as missing.
  EXPECT_EQ(Keys(file.SectionEntries("Settings")),
            (std::vector<std::string>{"Size", "Quoted", "no equals sign", "size"}));
  EXPECT_EQ(file.SectionEntries("Settings")[2].value, std::nullopt);
  EXPECT_EQ(file.Read("Settings", "no equals sign"), std::nullopt);
  EXPECT_TRUE(file.SectionEntries("Missing").empty());

  const ProfileFile missing(dir.File("none.dat"));
  EXPECT_EQ(missing.ReadString("Settings", "Size", "d"), "d");
  EXPECT_TRUE(missing.SectionEntries("Filters").empty());
  const ProfileFile directory(dir.Dir());
  EXPECT_EQ(directory.ReadInteger("Settings", "Size", 5), 5) << "unreadable reads as empty";
}

TEST(Profile, WriteChangesOneLineAndKeepsTheRest) {
  TempDir dir;
  const std::string path = dir.File("Corvelle.dat");
  // The sample has what a careless rewrite would lose: a byte order mark, CRLF line ends,
  // comments, blank lines and an unknown section.
  const std::string before =
      "\xEF\xBB\xBF; hand-made\r\n"
      "[Settings]\r\n"
      "Sound=0\r\n"
      "Mode\r\n"
      "  Size = 1\r\n"
      "; trailing note\r\n"
      "\r\n"
      "[Unknown]\r\n"
      "x = y\r\n";
  WriteFile(path, before);
  ProfileFile file(path);
  // The existing line keeps its stored spelling but not its spacing, so "  Size = 1" becomes
  // "Size=-1". A new key goes after the section's last entry, ahead of the trailing note and blank
  // line, and a new section goes to the end of the file with the line ends already in use.
  file.WriteInteger("SETTINGS", "size", -1);
  file.WriteString("Settings", "Bytes", "40");
  file.WriteInteger("Filters", "All", 7);
  file.WriteInteger("Settings", "MODE", 1);  // a name without a value gets one
  EXPECT_EQ(ReadText(path),
            "\xEF\xBB\xBF; hand-made\r\n"
            "[Settings]\r\n"
            "Sound=0\r\n"
            "Mode=1\r\n"
            "Size=-1\r\n"
            "Bytes=40\r\n"
            "; trailing note\r\n"
            "\r\n"
            "[Unknown]\r\n"
            "x = y\r\n"
            "[Filters]\r\n"
            "All=7\r\n");
  EXPECT_EQ(file.ReadInteger("Settings", "Size", 0), -1);

  const std::string fresh = dir.File("new.dat");
  // A file that does not exist yet is created, with plain LF line ends.
  ProfileFile(fresh).WriteInteger("Settings", "Sound", 1);
  EXPECT_EQ(ReadText(fresh), "[Settings]\nSound=1\n");
}

TEST(Profile, FailedWritesNameTheFullPathAndChangeNothing) {
  TempDir dir;
  WriteFile(dir.File("plain"), std::string("a file"));
  const std::string cases[] = {
      dir.File("missing-dir/Corvelle.dat"),  // no such directory
      dir.File("plain/Corvelle.dat"),        // the directory is a file
      dir.Dir() + "sub",                     // the target is a directory
  };
  // Turns the third path into a directory, which must still be one after the failed write.
  std::filesystem::create_directory(dir.File("sub"));
  for (const auto& path : cases) {
    try {
      ProfileFile(path).WriteInteger("Settings", "Sound", 1);
      ADD_FAILURE() << path << " was written";
    } catch (const EProfileError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));

  // A relative path is reported in full.
  const auto cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back below before other tests
  // run.
  std::filesystem::current_path(dir.Path());
  try {
    ProfileFile("missing-dir/x.dat").WriteString("S", "k", "v");
    ADD_FAILURE();
  } catch (const EProfileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.File("missing-dir/x.dat"));
  }
  std::filesystem::current_path(cwd);

  // Texts the file could not give back are refused rather than written.
  const std::string path = dir.File("ok.dat");
  WriteFile(path, std::string("[S]\nk=v\n"));
  ProfileFile file(path);
  // Each pair would read back as something else: a line break splits the line, "]" ends the header
  // early, "a=b" would be key "a", a blank key trims to nothing and ";k" turns into a comment.
  const std::pair<std::string, std::string> bad[] = {
      {"S", "two\nlines"}, {"S]x", "k"}, {"S", "a=b"}, {"", "k"}, {"S", " "}, {"S", ";k"}};
  for (const auto& [section, key] : bad)
    EXPECT_THROW(file.WriteString(section, key, "1"), EProfileError) << section << "/" << key;
  // Written as is, this value would add a second entry, "y=z".
  EXPECT_THROW(file.WriteString("S", "k", "x\ny=z"), EProfileError);
  EXPECT_EQ(ReadText(path), "[S]\nk=v\n");
}

// A file its owner made read-only is refused, not replaced through the rename
// that a writable directory would allow. Root may write anything, so the
// write runs in a child that gives up root.
TEST(Profile, ReadOnlyFileIsRefused) {
  TempDir dir;
  const std::string path = dir.File("Corvelle.dat");
  WriteFile(path, std::string("[Settings]\nSize=1\n"));
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  // The open directory lets the child create and rename files here even without root, so only the
  // file's own mode can be the reason for the refusal.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  // The child leaves through _exit on each path, so it neither runs the remaining tests nor
  // destroys its copy of the TempDir, which the parent still needs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
    try {
      ProfileFile(path).WriteInteger("Settings", "Size", 2);
    } catch (const EProfileError& e) {
      ::_exit(std::string(e.what()) == "Unable to write to " + path ? 0 : 3);
    }
    ::_exit(1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: could not drop root, 3: other message";
  EXPECT_EQ(ReadText(path), "[Settings]\nSize=1\n");
}

}  // namespace
}  // namespace corvelle::platform
