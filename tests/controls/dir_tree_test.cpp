#include "controls/dir_tree.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace corvelle::controls {
namespace {

namespace fs = std::filesystem;

// Labels of the children of the selected entry, after expanding it.
QStringList ChildLabels(TDirTree& tree) {
  const QModelIndex current = tree.currentIndex();
  tree.expand(current);
  QStringList labels;
  for (int row = 0; row < tree.model()->rowCount(current); ++row)
    labels << tree.model()->index(row, 0, current).data().toString();
  return labels;
}

class DirTreeTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  TDirTree tree;
};

TEST_F(DirTreeTest, StartsWithoutSelectionAndTheRootDriveFirst) {
  EXPECT_EQ(tree.Directory(), "?");
  ASSERT_GT(tree.model()->rowCount(), 0);
  EXPECT_EQ(tree.model()->index(0, 0).data().toString(), "/");
  EXPECT_NE(tree.ShellIcons(), nullptr);
}

TEST_F(DirTreeTest, WritingSelectsAndExpandsDownToTheDirectory) {
  fs::create_directories(dir.Path() / "a" / "b");
  QSignalSpy changed(&tree, &TDirTree::Changed);
  tree.SetDirectory((dir.Path() / "a" / "b").string());  // no trailing "/"
  EXPECT_EQ(tree.Directory(), dir.Dir() + "a/b/");
  EXPECT_EQ(changed.count(), 1);
  for (QModelIndex up = tree.currentIndex().parent(); up.isValid(); up = up.parent())
    EXPECT_TRUE(tree.isExpanded(up));

  tree.SetDirectory(dir.Dir() + "a/b/");  // already selected: nothing happens
  EXPECT_EQ(changed.count(), 1);
  tree.SetDirectory(dir.Dir() + "a");
  EXPECT_EQ(tree.Directory(), dir.Dir() + "a/");
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DirTreeTest, IgnoresPathsThatAreNoExistingDirectory) {
  test::WriteFile(dir.File("plain"), std::string("x"));
  tree.SetDirectory(dir.Dir());
  QSignalSpy changed(&tree, &TDirTree::Changed);
  for (const std::string& path :
       {dir.File("plain"), dir.File("missing"), std::string("relative"), std::string()}) {
    tree.SetDirectory(path);
    EXPECT_EQ(tree.Directory(), dir.Dir()) << path;
  }
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(DirTreeTest, ListsDirectoriesOnlyHiddenOnesIncludedSorted) {
  for (const char* name : {"gamma", ".hidden", "alpha", "beta"})
    fs::create_directory(dir.Path() / name);
  test::WriteFile(dir.File("afile"), std::string("x"));
  tree.SetDirectory(dir.Dir());
  EXPECT_EQ(ChildLabels(tree), (QStringList{".hidden", "alpha", "beta", "gamma"}));
}

TEST_F(DirTreeTest, ShowsDirectoriesCreatedAfterTheParentWasRead) {
  fs::create_directory(dir.Path() / "old");
  tree.SetDirectory(dir.Dir());
  ChildLabels(tree);
  fs::create_directory(dir.Path() / "new");
  tree.SetDirectory(dir.Dir() + "new");
  EXPECT_EQ(tree.Directory(), dir.Dir() + "new/");
}

TEST_F(DirTreeTest, AUserClickSelectsAndReportsBothEvents) {
  fs::create_directories(dir.Path() / "a" / "b");
  tree.resize(400, 600);
  tree.show();
  tree.SetDirectory(dir.Dir() + "a");
  tree.expand(tree.currentIndex());
  const QModelIndex child = tree.model()->index(0, 0, tree.currentIndex());
  ASSERT_TRUE(child.isValid());
  tree.scrollTo(child);
  QSignalSpy changed(&tree, &TDirTree::Changed);
  QSignalSpy clicked(&tree, &TDirTree::Clicked);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(child).center());
  EXPECT_EQ(tree.Directory(), dir.Dir() + "a/b/");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
}  // namespace corvelle::controls
