// The window program in the user's language: its windows' texts, and the
// texts it shares with the terminal program, in German under a German
// locale; the combo boxes' items, which the program reads back, unchanged.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <clocale>
#include <filesystem>

#include "app/program_start.h"
#include "app/program_windows.h"
#include "app/translations.h"
#include "program/status_codes.h"
#include "tests/shell/screenshot.h"
#include "tests/support/german_locale.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/verify_dialog.h"

namespace corvelle::test {
namespace {

// Gathers the top-level titles from every menu bar below the window, at whatever depth. A title
// keeps the "&" that marks its shortcut letter, so an expected text must include it.
QStringList MenuTitles(QWidget& window) {
  QStringList titles;
  for (QMenuBar* bar : window.findChildren<QMenuBar*>())
    for (QAction* action : bar->actions()) titles << action->text();
  return titles;
}

// Translators are installed on the one application object that the tests share, so they would
// outlast the test that installed them. This fixture removes them after each test.
class WindowLanguageTest : public MainWindowTest {
 protected:
  void TearDown() override {
    // The translators belong to the application: take them out again.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
      // A translator leaves the application's lookup list before it is deleted. findChildren
      // returned a list of its own, so deleting children does not disturb the loop.
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
    // Message language goes back to the untranslated default, so that later tests in this process
    // get English texts.
    std::setlocale(LC_MESSAGES, "C");
    MainWindowTest::TearDown();
  }
  // A window on source.bin (40000 bytes), to be split into out/ in volumes
  // of two blocks.
  void OpenOnASource() {
    WriteFile(files.File("source.bin"), PatternBytes(40000));
    std::filesystem::create_directory(files.Path() / "out");
    // A single-file volume of two blocks holds one block of data, as its data stays below the
    // volume size. 40000 bytes are four blocks of 8192 and a rest of 7232, hence five volumes.
    Open("[Settings]\nSize=3\nBytes=2\n");
  }
  // Needs the window from OpenOnASource. A second call repeats the same split, and so meets
  // whatever the first one left in out/.
  void SplitIntoOut() {
    Form().EditIn->setText(QString::fromStdString(files.File("source.bin")));
    Form().EditOut->setText(QString::fromStdString(files.Dir() + "out/"));
    window->FileSplitClick();
    WaitForJob();
  }
};

TEST_F(WindowLanguageTest, GermanMenusAndStatusTextsTheComboItemsAsTheyAre) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  TGermanLocale locale;
  // Installed before the windows are created, so that texts looked up during their construction
  // are already German.
  ASSERT_TRUE(app::InstallTranslations(*QCoreApplication::instance(), QLocale("de_DE")));
  ui::TStartOptions options;
  options.settingsFile = home.File("Corvelle.dat");
  options.prompt = &prompt;
  options.askDesktopForBrowser = false;
  app::TProgramWindows windows = app::CreateProgramWindows(options);
  windows.mainDialog->show();
  EXPECT_TRUE(MenuTitles(*windows.mainDialog).contains("&Ausführen"))
      << MenuTitles(*windows.mainDialog).join(", ").toStdString();
  EXPECT_EQ(program::StatusText(program::kStatusFinished), "Erfolgreich beendet");
  for (QComboBox* combo : windows.mainDialog->findChildren<QComboBox*>())
    for (int i = 0; i < combo->count(); ++i)
      EXPECT_FALSE(combo->itemText(i).contains(QString::fromUtf8("ä")))
          << combo->itemText(i).toStdString();
  // The windows keep their geometry: every German label fits its place.
  for (QLabel* label : windows.mainDialog->findChildren<QLabel*>()) {
    // A wrapping label can break its text over several lines, so its preferred width does not tell
    // whether the text fits.
    if (label->text().isEmpty() || label->wordWrap()) continue;
    EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
  }
  const QByteArray dir = qgetenv("CORVELLE_SCREENSHOT_DIR");
  if (!dir.isEmpty())
    windows.mainDialog->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("main_de.png"));
}

TEST_F(WindowLanguageTest, TheQuestionToContinueAStoppedSplitInGerman) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  TGermanLocale locale;
  ASSERT_TRUE(app::InstallTranslations(*QCoreApplication::instance(), QLocale("de_DE")));
  OpenOnASource();
  SplitIntoOut();
  // Stopped after volume 2 of 5.
  for (const char* name : {"source_#3.vol", "source_#4.vol", "source_#5.vol", "source.xxh128"})
    std::filesystem::remove(files.Path() / "out" / name);
  // Forgets anything the first split asked, so that the count below covers the second split alone.
  prompt.shown.clear();
  prompt.answers = {engine::TAnswer::Cancel};
  // Volumes 1 and 2 are still there while the later ones and the checksum list are gone, so the
  // question names 2 as the last volume present and 3 as the one to go on with.
  SplitIntoOut();
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].caption, QString::fromUtf8("Bestätigen"));
  EXPECT_EQ(
      prompt.shown[0].text,
      QString::fromUtf8(
          "Das Ziel enthält die Volumes eines früheren Teilens von \"source.bin\", das vor "
          "seinem Ende angehalten wurde, bis Volume 2: ab Volume 3 fortsetzen?\n\nJa prüft "
          "diese Volumes zuerst gegen die Datei, behält sie bis zum ersten, das nicht mehr zu "
          "ihr passt, und macht dort weiter. Nein beginnt das Teilen von vorn, was der Modus "
          "Secure ablehnt, solange diese Volumes vorhanden sind."));
  // As the box shows it: its buttons in German too.
  QStringList buttons;
  // Queued before Show blocks: the timer fires inside the box's own event loop, when the box is
  // the active modal widget. The captured locals are still alive then, because Show has not
  // returned.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    SaveScreenshot(*box, "continue_split_question_de");
    // Ends the box's event loop as Escape would, which lets Show return Cancel.
    box->reject();
  });
  // The real prompt shows the texts that the recording one caught, since only a real box has
  // buttons to read.
  EXPECT_EQ(ui::MessageBoxPrompt().Show(window.get(), ui::TBoxKind::YesNo, prompt.shown[0].caption,
                                        prompt.shown[0].text),
            engine::TAnswer::Cancel);
  // Button order depends on the platform's style, so the texts are compared sorted; "&" sorts
  // before letters, which puts "Abbrechen" last.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
}

TEST_F(WindowLanguageTest, TheMissingDiskQuestionsSkipButtonInGerman) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  TGermanLocale locale;
  ASSERT_TRUE(app::InstallTranslations(*QCoreApplication::instance(), QLocale("de_DE")));
  QMessageBox box;
  // The box is only set up, not run, so its buttons can be read directly without a timer to close
  // it.
  const QAbstractButton* skip =
      ui::SetUpBox(box, ui::TBoxKind::QuestionOrSkip, QString::fromUtf8("Bestätigen"),
                   "This is not the right volume in the sequence.\n\rPlease insert the disk with "
                   "volume #2\n\r and click on OK to continue or Cancel to stop.");
  ASSERT_NE(skip, nullptr);
  QStringList buttons;
  for (QAbstractButton* button : box.buttons()) buttons << button->text();
  buttons.sort();
  EXPECT_EQ(buttons,
            (QStringList{"Abbrechen", QString::fromUtf8("Diesen Datenträger überspringen"), "OK"}))
      << buttons.join(", ").toStdString();
  box.show();
  SaveScreenshot(box, "skip_this_disk_question_de");
}

TEST_F(WindowLanguageTest, TheVerifyDialogInGerman) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  TGermanLocale locale;
  ASSERT_TRUE(app::InstallTranslations(*QCoreApplication::instance(), QLocale("de_DE")));
  OpenOnASource();
  SplitIntoOut();
  // The verification starts from the path in EditIn, which still names the source after the split;
  // it must name a volume of the set.
  Form().EditIn->setText(QString::fromStdString(files.File("out/source_#1.vol")));
  window->FileVerifyClick();
  auto* dialog = window->findChild<ui::TVerifyDialog*>();
  ASSERT_NE(dialog, nullptr);
  // Waits at most 2000 rounds of 5 ms, about ten seconds. qWait keeps handling events meanwhile,
  // so the dialog can go on updating.
  for (int round = 0; round < 2000 && dialog->Checking(); ++round) QTest::qWait(5);
  EXPECT_EQ(dialog->Verdict(),
            QString::fromUtf8("Der Satz ist vollständig: Eine Wiederherstellung würde gelingen."));
  EXPECT_EQ(dialog->DataChoice()->text(),
            QString::fromUtf8("Daten prüfen: jedes Volume bis zu seinem Ende lesen"));
  EXPECT_EQ(dialog->CheckButton()->text(), QString::fromUtf8("Erneut prüfen"));
  EXPECT_EQ(dialog->StopButton()->text(), "Anhalten");
  EXPECT_EQ(Status(), QString::fromUtf8("Der Satz ist vollständig."));
  SaveScreenshot(*dialog, "verify_dialog_de");
  // What it says of a set with recovery volumes.
  for (const char* text :
       {"The set is damaged, but its recovery volumes can rebuild it: a restore would succeed.",
        "Missing or damaged volumes: %1. A rebuild takes %2 of the %3 good recovery volumes.",
        "Missing or damaged volumes: %1. Good recovery volumes: %2, too few to rebuild.",
        "Checking the set of %1 against its recovery volumes..."})
    EXPECT_TRUE(QCoreApplication::translate("TVerifyDialog", text).contains("Volumes")) << text;
  // Translations are looked up by context, so the main window's sentence needs its own entry.
  // Without one, translate returns the English text, which starts with "The set".
  EXPECT_TRUE(QCoreApplication::translate(
                  "TMainDialog", "The set is damaged, but its recovery volumes can rebuild it.")
                  .startsWith("Der Satz"));
}

// Runs the built program as a separate process, so translators installed in this one play no part:
// the child must find its German texts by itself.
TEST(WindowProgramLanguage, TheProgramItselfAnswersInGerman) {
  if (!TGermanLocale::Available()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not built here";
  // Set up before the start, because the child inherits its environment at that moment.
  TGermanLocale locale;
  QProcess program;
  program.start(QStringLiteral(CORVELLE_PATH), {"--help"});
  // False also when the program could not be started, so the exit code and output are read only
  // after a finished run.
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains("Öffnet das Fenster"));
}

}  // namespace
}  // namespace corvelle::test
