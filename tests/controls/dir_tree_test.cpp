#include "controls/dir_tree.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <optional>

#include "tests/support/mounted_disk.h"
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

// Labels of an entry's children as they stand, without expanding it.
QStringList Labels(QAbstractItemModel& model, const QModelIndex& at) {
  QStringList labels;
  for (int row = 0; row < model.rowCount(at); ++row)
    labels << model.index(row, 0, at).data().toString();
  return labels;
}

// The top-level entry for a drive's root; invalid when there is none.
QModelIndex DriveEntry(TDirTree& tree, const std::string& root) {
  for (int row = 0; row < tree.model()->rowCount(); ++row)
    if (tree.model()->index(row, 0).data().toString().toStdString() == root)
      return tree.model()->index(row, 0);
  return {};
}

// Serves the tree's events until `done` holds. A loaded machine can take a
// while to deliver a folder's change; a fault waits out the whole 30 s.
template <typename Done>
bool Eventually(Done done) {
  for (int round = 0; round < 3000 && !done(); ++round) QTest::qWait(10);
  return done();
}

TEST_F(DirTreeTest, AnExpandedFolderFollowsTheDisk) {
  fs::create_directories(dir.Path() / "top" / "kept" / "inner");
  fs::create_directories(dir.Path() / "top" / "old");
  tree.SetDirectory(dir.Dir() + "top/old");
  QPersistentModelIndex top = tree.currentIndex().parent();
  tree.expand(top);
  QSignalSpy changed(&tree, &TDirTree::Changed);
  const QModelIndex kept = tree.model()->index(0, 0, top);
  tree.expand(kept);

  fs::create_directory(dir.Path() / "top" / "made");
  EXPECT_TRUE(Eventually([&] { return Labels(*tree.model(), top).contains("made"); }));
  EXPECT_EQ(Labels(*tree.model(), top), (QStringList{"kept", "made", "old"}));
  EXPECT_TRUE(tree.isExpanded(tree.model()->index(0, 0, top))) << "what stays keeps its state";
  EXPECT_EQ(changed.count(), 0);

  // The selected folder renamed: the selection goes to its parent, which
  // the owner reads.
  fs::rename(dir.Path() / "top" / "old", dir.Path() / "top" / "new");
  EXPECT_TRUE(Eventually([&] { return Labels(*tree.model(), top).contains("new"); }));
  EXPECT_EQ(Labels(*tree.model(), top), (QStringList{"kept", "made", "new"}));
  EXPECT_EQ(tree.Directory(), dir.Dir() + "top/");
  EXPECT_EQ(changed.count(), 1);

  fs::remove_all(dir.Path() / "top" / "kept");
  EXPECT_TRUE(Eventually([&] { return !Labels(*tree.model(), top).contains("kept"); }));
  EXPECT_EQ(Labels(*tree.model(), top), (QStringList{"made", "new"}));
}

TEST_F(DirTreeTest, F5ReadsWhatIsNotWatched) {
  fs::create_directories(dir.Path() / "a" / "plain");
  tree.SetDirectory(dir.Dir() + "a");
  tree.expand(tree.currentIndex());
  const QPersistentModelIndex plain = tree.model()->index(0, 0, tree.currentIndex());
  EXPECT_FALSE(tree.model()->hasChildren(plain));
  // A folder made inside a folder not yet opened gives it its expand mark.
  fs::create_directory(dir.Path() / "a" / "plain" / "below");
  QTest::keyClick(&tree, Qt::Key_F5);
  EXPECT_TRUE(tree.model()->hasChildren(plain));
  tree.expand(plain);
  EXPECT_EQ(Labels(*tree.model(), plain), QStringList{"below"});
}

TEST_F(DirTreeTest, ADiskMountedOrRemovedAppearsAndGoes) {
  fs::create_directory(dir.Path() / "disk");
  std::optional<test::MountedDisk> disk = test::MountedDisk::Tmpfs(dir.Path() / "disk", "1m");
  if (!disk->Mounted()) GTEST_SKIP() << disk->Why();
  EXPECT_TRUE(Eventually([&] { return DriveEntry(tree, disk->Dir()).isValid(); }));
  tree.SetDirectory(disk->Dir());
  EXPECT_EQ(tree.currentIndex(), DriveEntry(tree, disk->Dir()));
  disk.reset();  // unmounted
  EXPECT_TRUE(Eventually([&] { return !DriveEntry(tree, dir.Dir() + "disk/").isValid(); }));
  EXPECT_EQ(tree.Directory(), "?");
  EXPECT_EQ(tree.model()->index(0, 0).data().toString(), "/");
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
