// Source and destination browsing: the file list, its clicks and the options
// strip's change handlers.
#include <QTest>
#include <filesystem>

#include "program/program_values.h"
#include "program/settings_store.h"
#include "tests/shell/screenshot.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/artwork.h"
#include "ui/file_list.h"

namespace corvelle::test {
namespace {

// The cases expect a display name with an extension to stay as it is, even if the file name has a
// further one (archive.tar for archive.tar.gz). A name without one gets the file's in the case
// shown by each row: DATA with DATA.TXT becomes DATA.txt. README has nothing to add.
TEST(ListCaptionTest, AddsTheExtensionADisplayNameHides) {
  struct Case {
    const char* displayName;
    const char* fileName;
    const char* caption;
  };
  for (const Case& c :
       {Case{"report.doc", "report.doc", "report.doc"}, Case{"report", "report.doc", "report.doc"},
        Case{"DATA", "DATA.TXT", "DATA.txt"}, Case{"archive.tar", "archive.tar.gz", "archive.tar"},
        Case{"README", "README", "README"}})
    EXPECT_EQ(ui::ListCaption(c.displayName, c.fileName), c.caption) << c.fileName;
}

class BrowsingTest : public MainWindowTest {
 protected:
  // Five files and one directory, with upper case, a double extension and a leading dot among the
  // names. They exist before the window opens, but no source directory is chosen here: each test
  // does that itself.
  void SetUp() override {
    for (const char* name : {"report.doc", "DATA.TXT", "archive.tar.gz", ".x.sys", "b.bin"})
      WriteFile(files.File(name), std::string("data"));
    std::filesystem::create_directory(files.Path() / "subdir");
    Open();
    window->show();
  }
  // A user's click on the tree's selected entry.
  void ClickTree(controls::TDirTree& tree) {
    // The click goes to a point in the viewport, so the entry has to be scrolled into view before
    // its rectangle is taken.
    tree.scrollTo(tree.currentIndex());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualRect(tree.currentIndex()).center());
  }
};

TEST_F(BrowsingTest, TheSourceTreeFillsTheListWithEveryFileAndNoDirectory) {
  Form().DirTreeFrom->SetDirectory(files.Dir());
  QStringList captions = Captions();
  // Six entries are on disk; subdir is the one left out.
  EXPECT_EQ(captions.size(), 5);
  for (const char* name : {"report.doc", "DATA.TXT", "archive.tar.gz", ".x.sys", "b.bin"})
    EXPECT_TRUE(captions.contains(name)) << name;
  EXPECT_FALSE(captions.contains("subdir"));
  QStringList sorted = captions;
  // The expected order is computed with the locale's comparison instead of being written down,
  // since it may differ from one machine to another.
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return QString::localeAwareCompare(a, b) < 0;
  });
  EXPECT_EQ(captions, sorted);
  EXPECT_FALSE(Form().ListView->item(0)->icon().isNull());
}

TEST_F(BrowsingTest, VolumesAreListedByTheirNumber) {
  TempDir set;
  QStringList expected;
  // Sorted as plain text, 10, 11, 12 and 100 would come before 2, so these numbers tell the two
  // orders apart.
  for (int v : {1, 2, 3, 9, 10, 11, 12, 100}) {
    WriteFile(set.File("set_#" + std::to_string(v) + ".vol"), std::string("v"));
    expected << QString("set_#%1.vol").arg(v);
  }
  // A second set without "_#" in its names, written in the order 10, 2 so that the order of
  // creation can't pass for the right one.
  for (int v : {10, 2}) WriteFile(set.File("set" + std::to_string(v) + ".vol"), std::string("v"));
  Form().DirTreeFrom->SetDirectory(set.Dir());
  // Where the two sets stand beside each other is the locale's choice.
  const QStringList captions = Captions();
  // filter keeps the list's order, so this checks the first set's sequence wherever the other
  // set's names fall.
  EXPECT_EQ(captions.filter("set_#"), expected);
  EXPECT_LT(captions.indexOf("set2.vol"), captions.indexOf("set10.vol"));
}

TEST_F(BrowsingTest, WithoutASourceDirectoryTheListStaysEmpty) {
  // "?" with a separator names no directory, even where the working
  // directory happens to hold one called "?".
  std::filesystem::create_directory(files.Path() / "?");
  WriteFile(files.File("?/stray.txt"), std::string("x"));
  const std::filesystem::path before = std::filesystem::current_path();
  // From here a relative "?/" would lead to the directory with stray.txt. The working directory
  // belongs to the whole process, so it is put back before the checks, which may end the test.
  std::filesystem::current_path(files.Path());
  window->ReloadListView();
  std::filesystem::current_path(before);
  EXPECT_EQ(Form().DirTreeFrom->Directory(), "?");
  EXPECT_EQ(Form().ListView->count(), 0);
}

TEST_F(BrowsingTest, AClickOnAnEntryPutsItsPathIntoIn) {
  Form().DirTreeFrom->SetDirectory(files.Dir());
  ClickList(Entry("report.doc"));
  EXPECT_EQ(Form().EditIn->text().toStdString(), files.File("report.doc"));
  // With the method left at single files, the click fills In: but collects nothing.
  EXPECT_TRUE(program::SelectedFiles().empty());
}

TEST_F(BrowsingTest, AClickWithNothingToTakeSaysNothingSelected) {
  // This text must survive both clicks, which shows that a click without an entry leaves In:
  // alone.
  Form().EditIn->setText("kept");
  ClickList(nullptr);  // the list is empty
  EXPECT_EQ(Status(), "Nothing selected");
  // Cleared so that the second message has to come from the second click.
  Form().StatusBar->clear();
  Form().DirTreeFrom->SetDirectory(files.Dir());
  Form().ListView->clearSelection();
  ClickList(nullptr);  // beside the entries
  EXPECT_EQ(Status(), "Nothing selected");
  EXPECT_EQ(Form().EditIn->text(), "kept");
}

TEST_F(BrowsingTest, MultipleLetsSeveralEntriesBeCollected) {
  Form().DirTreeFrom->SetDirectory(files.Dir());
  Type(Form().ComboBoxMethod, "Multiple");
  EXPECT_EQ(program::Settings().Method, 1);
  EXPECT_EQ(Form().ListView->selectionMode(), QAbstractItemView::ExtendedSelection);
  ClickList(Entry("b.bin"));
  ClickList(Entry("report.doc"), Qt::ControlModifier);
  // The Ctrl click adds to the first entry instead of replacing it. With two files collected, In:
  // shows their directory and "..." in place of one path.
  EXPECT_EQ(program::SelectedFiles(),
            (std::vector<std::string>{files.File("b.bin"), files.File("report.doc")}));
  EXPECT_EQ(Form().EditIn->text().toStdString(), files.Dir() + "...");

  // A word that merely begins with Multiple doesn't count: the method goes back to 0 and the list
  // to single selection.
  Type(Form().ComboBoxMethod, "Multiplex");
  EXPECT_EQ(program::Settings().Method, 0);
  EXPECT_EQ(Form().ListView->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(BrowsingTest, InNamesTheEntryLastClickedAfterMultipleIsLeft) {
  // Three entries collected with Multiple, then the method set back by
  // picking an entry or by erasing the text: a click on one of the three
  // takes that one.
  for (const char* back : {"", "Single-File", "erased"}) {
    // Each round reads the directory again and collects three entries anew, so no round depends on
    // how the last one ended.
    Form().DirTreeFrom->SetDirectory(files.Dir());
    Type(Form().ComboBoxMethod, "Multiple");
    ClickList(Entry("DATA.TXT"));
    ClickList(Entry("archive.tar.gz"), Qt::ControlModifier);
    ClickList(Entry("report.doc"), Qt::ControlModifier);
    ASSERT_EQ(program::SelectedFiles().size(), 3u) << back;
    // Erasing goes through the line edit with real keys, as this way back is a change of text and
    // not a pick from the list.
    if (std::string(back) == "erased") {
      Form().ComboBoxMethod->lineEdit()->selectAll();
      QTest::keyClick(Form().ComboBoxMethod->lineEdit(), Qt::Key_Backspace);
    } else {
      // The empty text stands for the entry at index 1 and "Single-File" for the one at index 0.
      // Changing the index in code doesn't emit textActivated, hence the explicit signal.
      Form().ComboBoxMethod->setCurrentIndex(*back ? 0 : 1);
      emit Form().ComboBoxMethod->textActivated(back);  // as when the user picks it
    }
    ASSERT_EQ(program::Settings().Method, 0) << back;
    // report.doc was the last one clicked and is still the current entry, so this click doesn't
    // move to another one. In: has to take it all the same, and the other two must lose their
    // selection.
    ClickList(Entry("report.doc"));
    EXPECT_EQ(Form().EditIn->text().toStdString(), files.File("report.doc")) << back;
    EXPECT_EQ(Form().ListView->selectedItems().size(), 1) << back;
    ClickList(Entry("DATA.TXT"));
    EXPECT_EQ(Form().EditIn->text().toStdString(), files.File("DATA.TXT")) << back;
  }
  // Within Multiple too, a plain click on one of the collected entries
  // collects that one alone.
  Type(Form().ComboBoxMethod, "Multiple");
  ClickList(Entry("DATA.TXT"));
  ClickList(Entry("report.doc"), Qt::ControlModifier);
  ClickList(Entry("archive.tar.gz"), Qt::ControlModifier);
  // Clicked without Ctrl while all three are selected: the collection shrinks from three files to
  // this one.
  ClickList(Entry("archive.tar.gz"));
  EXPECT_EQ(program::SelectedFiles(), std::vector<std::string>{files.File("archive.tar.gz")});
}

TEST_F(BrowsingTest, OnlyCustomInItsOwnLetterCaseEnablesBlocks) {
  Type(Form().ComboBoxSize, "custom");
  EXPECT_FALSE(Form().EditNum->isEnabled());
  // The lower-case attempt before left the field disabled, so it is the capital letter that
  // enables it here.
  Type(Form().ComboBoxSize, "Custom");
  EXPECT_TRUE(Form().EditNum->isEnabled());
  Form().ComboBoxSize->setCurrentIndex(0);
  emit Form().ComboBoxSize->textActivated("Automatic");  // as when the user picks it
  EXPECT_FALSE(Form().EditNum->isEnabled());
}

TEST_F(BrowsingTest, ModeSelfRestoringAndBlocksChangeTheSettingsInMemory) {
  // The match is exact here too: "Overwrite" sets 1, and the same word in lower case sets it back
  // to 0.
  Type(Form().ComboBoxMode, "Overwrite");
  EXPECT_EQ(program::Settings().Mode, 1);
  Type(Form().ComboBoxMode, "overwrite");
  EXPECT_EQ(program::Settings().Mode, 0);
  QTest::mouseClick(Form().CBRestore, Qt::LeftButton);
  EXPECT_TRUE(program::Settings().Restore);

  Type(Form().ComboBoxSize, "Custom");
  Form().EditNum->clear();
  // The x is dropped while the digits around it stay, so the field and the setting both end up at
  // 42.
  QTest::keyClicks(Form().EditNum, "4x2");  // only digits get in
  EXPECT_EQ(Form().EditNum->text(), "42");
  EXPECT_EQ(program::Settings().Bytes, 42);
}

TEST_F(BrowsingTest, UserClicksInTheTrees) {
  // A click on the source directory already selected reads it again: the way
  // a user refreshes the list.
  Form().DirTreeFrom->SetDirectory(files.Dir());
  WriteFile(files.File("later.txt"), std::string("x"));
  // The new file isn't noticed by itself, which proves that the click below is what brings it in.
  EXPECT_FALSE(Captions().contains("later.txt"));
  ClickTree(*Form().DirTreeFrom);
  EXPECT_TRUE(Captions().contains("later.txt"));
  // A click in the destination tree puts its directory into Out:.
  Form().DirTreeTo->SetDirectory(files.Dir() + "subdir");
  ClickTree(*Form().DirTreeTo);
  EXPECT_EQ(Out(), files.Dir() + "subdir/");
  // Moving there with the keys is a pick too: Out: never shows a directory
  // other than the one the restore will write into.
  QTest::keyClick(Form().DirTreeTo, Qt::Key_Left);  // to the parent
  EXPECT_EQ(Out(), files.Dir());
  QTest::keyClick(Form().DirTreeTo, Qt::Key_Home);
  EXPECT_EQ(Out(), "/");
  // The tree is at the root already, so Home changes nothing there and must not overwrite this
  // text with "/".
  Form().EditOut->setText("typed/");
  QTest::keyClick(Form().DirTreeTo, Qt::Key_Home);  // already there: Out: keeps what was typed
  EXPECT_EQ(Out(), "typed/");
}

TEST_F(BrowsingTest, F5AnywhereReadsTheFilesAndFoldersAgain) {
  window->activateWindow();
  // Keyboard focus and shortcuts need an active window, so the test stops here if it doesn't
  // become one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Form().DirTreeFrom->SetDirectory(files.Dir());
  Form().DirTreeTo->SetDirectory(files.Dir());
  // Expanding loads subdir while it is still empty, so the trees have an outdated answer that F5
  // must correct.
  for (controls::TDirTree* tree : {Form().DirTreeFrom, Form().DirTreeTo})
    tree->expand(tree->currentIndex());
  WriteFile(files.File("later.txt"), std::string("x"));
  std::filesystem::create_directory(files.Path() / "subdir" / "deeper");
  // The key is sent to the In: field, neither to the list nor to a tree, to show that F5 works
  // from elsewhere in the window.
  Form().EditIn->setFocus();
  QTest::keyClick(Form().EditIn, Qt::Key_F5);
  EXPECT_TRUE(Captions().contains("later.txt"));
  // The folder not yet opened now has something to open, in both trees.
  for (controls::TDirTree* tree : {Form().DirTreeFrom, Form().DirTreeTo}) {
    // subdir is the only folder in the test's directory, so it is the first row below it.
    const QModelIndex subdir = tree->model()->index(0, 0, tree->currentIndex());
    EXPECT_EQ(subdir.data().toString(), "subdir");
    EXPECT_TRUE(tree->model()->hasChildren(subdir));
  }
}

TEST_F(BrowsingTest, TheDestinationTreeFillsOut) {
  Form().DirTreeTo->SetDirectory(files.Dir() + "subdir");
  window->DirTreeToClick();
  EXPECT_EQ(Form().EditOut->text().toStdString(), files.Dir() + "subdir/");
  // With no directory selected, the handler puts "?" into Out: instead of leaving the old path
  // there.
  Form().DirTreeTo->clearSelection();
  window->DirTreeToClick();
  EXPECT_EQ(Form().EditOut->text(), "?");
}

TEST_F(BrowsingTest, StatusBarClicks) {
  QTest::mouseClick(Form().StatusBar, Qt::LeftButton);
  EXPECT_EQ(Status(), "Smile, clicking here is good for nothing...!");
  // The single click left its text in the bar, and the double click has to end with an empty one.
  QTest::mouseDClick(Form().StatusBar, Qt::LeftButton);
  EXPECT_EQ(Status(), "");
}

TEST_F(BrowsingTest, TheSoundFollowsEveryStatusTextButNotTheClickTexts) {
  int beeps = 0;
  // The sound is replaced by a counter. Two ShowErr calls make 2, the click on the status bar adds
  // none, and with Sound off the last call still shows its text but leaves the count at 2.
  window->SetBeep([&] { ++beeps; });
  program::Settings().Sound = true;
  window->ShowErr(10);
  // A code without a text of its own gets the general message, and it beeps like the others.
  window->ShowErr(99);
  EXPECT_EQ(Status(), "Unknow error occurred.");
  QTest::mouseClick(Form().StatusBar, Qt::LeftButton);
  EXPECT_EQ(beeps, 2);
  program::Settings().Sound = false;
  window->ShowErr(6);
  EXPECT_EQ(Status(), "Spliting...");
  EXPECT_EQ(beeps, 2);
}

TEST_F(BrowsingTest, VolumesShowTheProgramsVolumePicture) {
  // Two of these are volumes, one of them in upper case. "vol" has no extension, and
  // "notes.vol.txt" ends in another one, so neither may get the picture.
  for (const char* name : {"set_#1.vol", "OLD2.VOL", "vol", "notes.vol.txt"})
    WriteFile(files.File(name), std::string("data"));
  Form().DirTreeFrom->SetDirectory(files.Dir());
  // QIcon has no comparison of its own, so the icons are drawn at the same size and compared as
  // images.
  const QImage volume = ui::ProgramIcon().pixmap(16).toImage();
  QStringList volumes;
  for (int row = 0; row < Form().ListView->count(); ++row) {
    const QListWidgetItem* item = Form().ListView->item(row);
    if (item->icon().pixmap(16).toImage() == volume) volumes << item->text();
  }
  // The five files from SetUp are in the list too, so this also shows that none of them got the
  // volume picture.
  EXPECT_EQ(volumes, (QStringList{"OLD2.VOL", "set_#1.vol"}));
  SaveScreenshot(*window, "main_window_volume_icons");
}

}  // namespace
}  // namespace corvelle::test
