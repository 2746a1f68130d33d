// Verify from the window: the set of a volume checked without restoring it,
// from the Run menu and from the file list's menu, shown in a dialog.
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "program/settings_store.h"
#include "tests/shell/screenshot.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/verify_dialog.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

class VerifyTest : public MainWindowTest {
 protected:
  void SetUp() override {
    fs::create_directory(files.Path() / "vols");
    WriteFile(files.File("report.doc"), PatternBytes(5 * 8192 + 100));
    Open();
    window->show();
    // Three volumes of at most two blocks (the record in a third), and a list.
    Type(Form().ComboBoxSize, "Custom");
    program::Settings().Bytes = 3;
    Form().EditIn->setText(QString::fromStdString(files.File("report.doc")));
    Form().EditOut->setText(QString::fromStdString(Vols()));
    window->FileSplitClick();
    WaitForJob();
    ASSERT_EQ(Status(), "Finished sucessfuly");
  }
  std::string Vols() { return files.Dir() + "vols/"; }
  std::string Volume(int v) { return Vols() + "report_#" + std::to_string(v) + ".vol"; }
  // Serves the window until the check's dialog is up.
  ui::TVerifyDialog* WaitForDialog() {
    ui::TVerifyDialog* dialog = nullptr;
    for (int round = 0; round < 1000 && !dialog; ++round) {
      QTest::qWait(5);
      dialog = window->findChild<ui::TVerifyDialog*>();
    }
    return dialog;
  }
  QStringList Column(QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, column)->text();
    return texts;
  }
};

TEST_F(VerifyTest, TheRunMenuChecksTheSetOfTheVolumeInIn) {
  Form().EditIn->setText(QString::fromStdString(Volume(2)));
  Form().FileVerify->trigger();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), "The set is complete: a restore would succeed.");
  EXPECT_EQ(Status(), "The set is complete.");
  ASSERT_NE(dialog->Volumes(), nullptr);
  EXPECT_EQ(Column(dialog->Volumes(), 0), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(Column(dialog->Volumes(), 2), (QStringList{"present", "present", "present"}));
  EXPECT_EQ(Column(dialog->Volumes(), 4), (QStringList{"matches", "matches", "matches"}));
  EXPECT_TRUE(dialog->isVisible());
  SaveScreenshot(*dialog, "verify_dialog_complete");
  dialog->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->findChild<ui::TVerifyDialog*>(), nullptr) << "gone once closed";
}

TEST_F(VerifyTest, TheListsMenuOnAVolumeNamesWhatIsMissingOrDamaged) {
  // A byte of volume 2's data changed; volume 3 gone.
  {
    std::fstream volume(Volume(2), std::ios::in | std::ios::out | std::ios::binary);
    volume.seekp(100);
    volume.put('\x7f');
  }
  fs::remove(Volume(3));
  Form().DirTreeFrom->SetDirectory(Vols());
  QListWidget* list = Form().ListView;
  QListWidgetItem* first = Entry("report_#1.vol");
  ASSERT_NE(first, nullptr);
  const QPoint at = list->visualItemRect(first).center();
  emit list->customContextMenuRequested(at);
  auto* menu = window->findChild<QMenu*>("ListMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().first()->text(), "&Verify Set...");
  menu->actions().first()->trigger();
  menu->close();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), "The set is incomplete or damaged: a restore would not succeed.");
  EXPECT_EQ(Column(dialog->Volumes(), 0), (QStringList{"1", "2", "3 and later"}));
  EXPECT_EQ(Column(dialog->Volumes(), 2).last(), "missing");
  EXPECT_EQ(Column(dialog->Volumes(), 4)[1], "does not match");
  // The engine's own sentences name each file.
  QStringList lines;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) lines << label->text();
  EXPECT_FALSE(lines.filter("report_#2.vol").isEmpty()) << lines.join("\n").toStdString();
  SaveScreenshot(*dialog, "verify_dialog_damaged");
  dialog->close();

  // A file that is no volume has no such menu.
  WriteFile(files.File("vols/notes.txt"), std::string("x"));
  Form().DirTreeFrom->Refresh();
  window->ReloadListView();
  emit list->customContextMenuRequested(list->visualItemRect(Entry("notes.txt")).center());
  EXPECT_EQ(window->findChild<QMenu*>("ListMenu"), nullptr);
}

TEST_F(VerifyTest, NothingToCheckSaysSo) {
  Form().EditIn->clear();
  window->FileVerifyClick();
  EXPECT_EQ(Status(), "No input file path specified");
  Form().EditIn->setText(QString::fromStdString(Vols()));
  window->FileVerifyClick();
  EXPECT_EQ(Status(), "Specified file doesn't exist");
  EXPECT_EQ(window->findChild<ui::TVerifyDialog*>(), nullptr);
  // A file that is no volume: the dialog says so.
  Form().EditIn->setText(QString::fromStdString(files.File("report.doc")));
  window->FileVerifyClick();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), "report.doc is not a volume: it holds no valid volume record.");
  EXPECT_EQ(dialog->Volumes(), nullptr);
  SaveScreenshot(*dialog, "verify_dialog_no_volume");
}

}  // namespace
}  // namespace corvelle::test
