/*
 * Covers three path helpers: completing an output path from the source's name, taking its
 * directory, and making a path absolute. The first two are checked on fixed texts that need no
 * real files; the last depends on the process's working directory.
 */
#include "program/output_name.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvelle::program {
namespace {

TEST(CompleteOutputPath, DirectoryOutputsGetTheSourceBaseNameAndVol) {
  struct Case {
    const char* source;
    const char* output;
    bool isDirectory;
    const char* expected;
  };
  // A trailing slash or isDirectory is enough to make the output a directory. The source then
  // loses its last extension, so archive.tar.gz gives archive.tar.vol. An output naming a file
  // stays as typed, even without an extension.
  const Case cases[] = {
      {"/data/report.doc", "/media/floppy/", true, "/media/floppy/report.vol"},
      {"/data/report.doc", "/media/floppy/", false,
       "/media/floppy/report.vol"},  // missing: caught later
      {"/data/archive.tar.gz", "/out/", true, "/out/archive.tar.vol"},
      {"/data/README", "/out/", true, "/out/README.vol"},
      {"/data/v1.2/notes", "/out/", true, "/out/notes.vol"},
      {"/data/report.doc", "/out", true, "/out/report.vol"},
      {"/data/report.doc", "/out/set.vol", false, "/out/set.vol"},
      {"/data/report.doc", "/out/set", false, "/out/set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.output);
    EXPECT_EQ(CompleteOutputPath(c.source, c.output, c.isDirectory), c.expected);
  }
}

TEST(OutputDirectoryOf, IsTheDirectoryPartOrTheWorkingDirectory) {
  EXPECT_EQ(OutputDirectoryOf("/out/set.vol"), "/out");
  EXPECT_EQ(OutputDirectoryOf("/set.vol"), "/");
  EXPECT_EQ(OutputDirectoryOf("set.vol"), ".");
}

TEST(AbsolutePath, ResolvesAgainstTheWorkingDirectoryAndKeepsATrailingSeparator) {
  const std::string cwd = std::filesystem::current_path().string();
  // Empty stays empty and does not turn into the working directory.
  EXPECT_EQ(AbsolutePath(""), "");
  EXPECT_EQ(AbsolutePath("/abs/x.vol"), "/abs/x.vol");
  EXPECT_EQ(AbsolutePath("x.vol"), cwd + "/x.vol");
  EXPECT_EQ(AbsolutePath("out/"), cwd + "/out/");
}

}  // namespace
}  // namespace corvelle::program
