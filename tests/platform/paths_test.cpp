/*
 * Checks the purely textual path helpers: how a path splits into name, prefix and directory, how a
 * name splits into stem and extension, and which names are plain. The sample paths need not exist.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace corvelle::platform {
namespace {

TEST(PathRules, PartsOfAPath) {
  struct Case {
    const char* path;
    const char* name;
    const char* prefix;
    const char* dir;
  };
  // The prefix keeps its last slash and the directory drops it, except at the root: "/report.doc"
  // gives "/" for both.
  const Case cases[] = {
      {"/data/report.doc", "report.doc", "/data/", "/data"},
      {"/report.doc", "report.doc", "/", "/"},
      {"/data/out/", "", "/data/out/", "/data/out"},
      {"report.doc", "report.doc", "", ""},
      {"/old.dir/DATA.2024.vol", "DATA.2024.vol", "/old.dir/", "/old.dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNamePart(c.path), c.name);
    EXPECT_EQ(DirectoryPrefix(c.path), c.prefix);
    EXPECT_EQ(DirectoryPart(c.path), c.dir);
  }
}

TEST(PathRules, ExtensionsAndPlainNames) {
  EXPECT_EQ(ExtensionOf("archive.tar.gz"), ".gz");
  EXPECT_EQ(StemOf("archive.tar.gz"), "archive.tar");
  EXPECT_EQ(ExtensionOf("README"), "");
  EXPECT_EQ(StemOf("README"), "README");
  EXPECT_EQ(WithTrailingSeparator("/a"), "/a/");
  EXPECT_EQ(WithTrailingSeparator("/a/"), "/a/");
  // A plain name holds no slash and is not empty, "." or "..", yet "..a" passes.
  for (const char* bad : {"", ".", "..", "a/b", "/x"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  for (const char* good : {"a", "..a", "report.doc", "x y"})
    EXPECT_TRUE(IsPlainFileName(good)) << good;
}

}  // namespace
}  // namespace corvelle::platform
