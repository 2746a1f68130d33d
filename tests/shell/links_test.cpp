/*
 * Tests how web addresses and the paths of shipped files are built, and where the web host comes
 * from. A host is read from the settings file, accepted only if it is a plain host name, and then
 * combined with a page to form the address given to a launcher. The launcher here just records
 * addresses, so no browser starts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.h"
#include "platform/profile.h"
#include "program/links.h"
#include "program/settings_store.h"
#include "tests/shell/recording_launcher.h"
#include "tests/support/temp_dir.h"

namespace corvelle::program {
namespace {

TEST(WebAddress, BuildsThePagesOnTheHost) {
  EXPECT_EQ(WebAddress("corvelle.example", TWebPage::Home), "http://corvelle.example/");
  EXPECT_EQ(WebAddress("corvelle.example", TWebPage::TechSupport),
            "http://corvelle.example/support.html");
  EXPECT_EQ(WebAddress("corvelle.example", TWebPage::Downloads),
            "http://corvelle.example/freebies.html");
}

// A host may carry a port, but only a complete one in range: 8080 passes, while an empty port and
// 99999, above the limit of 65535, do not. Characters that would add a path, user name, query or
// fragment are refused, since the host is placed directly into an address.
TEST(WebAddress, AcceptsOnlyPlainHostNames) {
  for (const char* good :
       {"corvelle.example", "localhost", "a-b.c1.example", "127.0.0.1", "corvelle.example:8080"})
    EXPECT_TRUE(IsPlainHostName(good)) << good;
  for (const char* bad :
       {"", "evil.example/x?", "user@host.example", "a..b", ".example", "-a.example",
        "host.example:", "host.example:99999", "a b", "host.example#frag", "javascript:alert(1)"})
    EXPECT_FALSE(IsPlainHostName(bad)) << bad;
}

// The second argument says whether a browser is available. When it is false the launcher must not
// be called at all, and the result tells the caller that nothing was opened.
TEST(WebPages, WithoutABrowserNothingIsOpened) {
  test::RecordingLauncher launcher;
  EXPECT_FALSE(OpenWebPage(launcher, false, kDefaultWebHost, TWebPage::Home));
  EXPECT_TRUE(launcher.urls.empty());
  EXPECT_TRUE(OpenWebPage(launcher, true, kDefaultWebHost, TWebPage::Downloads));
  EXPECT_EQ(launcher.urls, std::vector<std::string>{"http://corvelle.example/freebies.html"});
}

TEST(ShippedFiles, ComeFromTheExecutableDirectoryWhateverTheWorkingDirectory) {
  const test::TempDir elsewhere;
  const auto previous = std::filesystem::current_path();
  // Moving to an unrelated folder would expose any path built from the working directory.
  std::filesystem::current_path(elsewhere.Path());
  std::vector<std::string> paths;
  for (const auto name :
       {kHelpFile, kInstructionsFile, kNoticesFile, std::string_view(program::kSettingsFileName)})
    paths.push_back(ShippedFilePath(name));
  // Restored before the checks, so that later tests do not inherit the change and the temporary
  // folder is not the current one when it is removed.
  std::filesystem::current_path(previous);

  const std::string dir = platform::ExecutableDirectory();
  EXPECT_EQ(paths, (std::vector<std::string>{dir + "Corvelle.html", dir + "instruct.txt",
                                             dir + "release.txt", dir + "Corvelle.dat"}));
  // The build places the shipped files there.
  for (const auto& path : paths) EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

}  // namespace
}  // namespace corvelle::program

namespace corvelle::program {
namespace {

TEST(WebHost, ComesFromTheSettingsFileWhenItIsAPlainHostName) {
  const test::TempDir dir;
  const std::string file = dir.File("Corvelle.dat");
  EXPECT_EQ(ReadWebHost(file), "corvelle.example") << "no file";
  // Section and key names match in any letter case, and spaces around the equals sign are dropped,
  // so "host = localhost:8080" gives "localhost:8080". A missing, empty or unacceptable host falls
  // back to the default as a whole; no usable part of it is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"[Settings]\nSize=1\n", "corvelle.example"},
      {"[Internet]\nHost=mirror.corvelle.example\n", "mirror.corvelle.example"},
      {"[internet]\nhost = localhost:8080\n", "localhost:8080"},
      {"[Internet]\nHost=\n", "corvelle.example"},
      {"[Internet]\nHost=evil.example/phish?x=\n", "corvelle.example"},
      {"[Internet]\nHost=user@evil.example\n", "corvelle.example"},
  };
  for (const auto& [text, host] : cases) {
    test::WriteFile(file, std::string(text));
    EXPECT_EQ(ReadWebHost(file), host) << text;
  }
}

// Reads the file directly because ReadWebHost would return the same host even if the entry were
// missing.
TEST(WebHost, TheShippedSettingsFileNamesTheReservedDefault) {
  const platform::ProfileFile shipped(platform::ExecutableDirectory() + "Corvelle.dat");
  EXPECT_EQ(shipped.Read("Internet", "Host"), "corvelle.example");
}

}  // namespace
}  // namespace corvelle::program
