#include "platform/launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

 private:
  const char* name_;
  std::string old_;
};

TEST(BrowserRegistered, TheClassesKeyOrTheDesktopCount) {
  test::TempDir registry;
  ScopedEnv dir("CORVELLE_REGISTRY_DIR", registry.Path().c_str());
  {
    ScopedEnv off("CORVELLE_NO_DESKTOP_BROWSER", "1");
    ScopedEnv browser("BROWSER", "firefox");
    EXPECT_FALSE(BrowserRegistered());  // the desktop is left out
  }
  {
    ScopedEnv on("CORVELLE_NO_DESKTOP_BROWSER", nullptr);
    ScopedEnv browser("BROWSER", "firefox");
    EXPECT_TRUE(BrowserRegistered());
  }
  ScopedEnv off("CORVELLE_NO_DESKTOP_BROWSER", "1");
  CreateKey(Hive::ClassesRoot, "http\\shell\\open\\command");
  EXPECT_TRUE(BrowserRegistered());
}

}  // namespace
}  // namespace corvelle::platform
