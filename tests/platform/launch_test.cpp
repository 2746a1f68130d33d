#include "platform/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/registry.h"
#include "tests/support/scoped_registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

using test::ScopedEnv;

TEST(BrowserRegistered, TheClassesKeyOrTheDesktopCount) {
  test::ScopedRegistry registry;
  {
    const ScopedEnv browser("BROWSER", "firefox");
    EXPECT_FALSE(BrowserRegistered(false));  // the desktop is left out
    EXPECT_TRUE(BrowserRegistered());
  }
  CreateKey(Hive::ClassesRoot, "http\\shell\\open\\command");
  EXPECT_TRUE(BrowserRegistered(false));
}

// The desktop's answer, from an "xdg-mime" of our own first on the PATH.
TEST(BrowserRegistered, TheDesktopsHandlerForHttp) {
  test::ScopedRegistry registry;
  const ScopedEnv browser("BROWSER", std::nullopt);
  const test::TempDir bin;
  const std::string tool = bin.File("xdg-mime");
  const char* path = std::getenv("PATH");
  const ScopedEnv searched("PATH", bin.Path().string() + ":" + (path ? path : "/usr/bin:/bin"));
  const struct {
    const char* script;
    bool registered;
  } cases[] = {
      {"echo firefox.desktop", true},
      {"echo", false},                                 // no handler
      {"echo firefox.desktop; exit 1", false},         // the query failed
      {"yes firefox.desktop | head -c 300000", true},  // far more than a pipe holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    test::WriteFile(tool, "#!/bin/sh\n" + std::string(c.script) + "\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    EXPECT_EQ(BrowserRegistered(), c.registered);
  }
}

// The desktop's opener, an "xdg-open" of our own first on the PATH.
TEST(OpenWithDesktop, SucceedsOnlyWhenTheOpenerTookTheFile) {
  const test::TempDir bin;
  const std::string document = bin.File("notes.txt");
  test::WriteFile(document, std::string("text"));
  const std::string tool = bin.File("xdg-open");
  const char* path = std::getenv("PATH");
  const ScopedEnv searched("PATH", bin.Path().string() + ":" + (path ? path : "/usr/bin:/bin"));
  const struct {
    const char* script;
    std::string file;
    bool opened;
  } cases[] = {
      {"exit 0", document, true},
      {"exit 3", document, false},  // xdg-open: no method available for opening the file
      {"exit 0", bin.File("missing.txt"), false},
      {"sleep 3", document, true},  // the opener runs the program it found in the foreground
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    test::WriteFile(tool, "#!/bin/sh\n" + std::string(c.script) + "\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    EXPECT_EQ(OpenWithDesktop(c.file), c.opened);
  }
  // Without any opener at all.
  const ScopedEnv nothing("PATH", bin.Path().string() + "/none");
  EXPECT_FALSE(OpenWithDesktop(document));
}

}  // namespace
}  // namespace corvelle::platform
