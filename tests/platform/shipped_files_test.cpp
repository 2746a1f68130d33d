/*
 * Checks where a shipped file is looked for, first from a made-up executable directory in a
 * temporary tree, then from the real one while the working directory holds a file of the wanted
 * name. In the first test the steps build on each other: each file written changes which candidate
 * wins.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/shipped_files.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

namespace fs = std::filesystem;

// A build tree keeps the files beside the executable; an install keeps them
// in ../share/corvelle/. The first that exists wins; neither gives the first.
TEST(ShippedFiles, BesideTheExecutableFirstThenTheInstalledShareFolder) {
  test::TempDir root;
  const fs::path bin = root.Path() / "bin";
  const fs::path share = root.Path() / "share" / "corvelle";
  fs::create_directories(bin);
  fs::create_directories(share);
  // The directory is handed over with its trailing separator.
  const std::string exeDir = bin.string() + "/";

  EXPECT_EQ(ShippedFilePathFrom(exeDir, "Corvelle.dat"), (bin / "Corvelle.dat").string())
      << "neither";
  test::WriteFile((share / "Corvelle.dat").string(), std::string("x"));
  EXPECT_EQ(ShippedFilePathFrom(exeDir, "Corvelle.dat"), (share / "Corvelle.dat").string())
      << "installed, with no \"..\" left in the path";
  test::WriteFile((bin / "Corvelle.dat").string(), std::string("y"));
  EXPECT_EQ(ShippedFilePathFrom(exeDir, "Corvelle.dat"), (bin / "Corvelle.dat").string()) << "both";
}

TEST(ShippedFiles, NeverFromTheWorkingDirectory) {
  test::TempDir elsewhere;
  test::WriteFile(elsewhere.File("instruct.txt"), std::string("x"));
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere.Path());
  const std::string found = ShippedFilePath("instruct.txt");
  // Put back before the checks, so that later tests in this process do not run from the temporary
  // folder.
  fs::current_path(before);
  EXPECT_TRUE(fs::path(found).is_absolute()) << found;
  EXPECT_NE(fs::path(found).parent_path(), elsewhere.Path()) << found;
}

}  // namespace
}  // namespace corvelle::platform
