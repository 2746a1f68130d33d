#pragma once
// A main window on a private registry and settings file, with scripted boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/ui/recording_prompt.h"
#include "ui/MainDlg.h"
#include "ui_MainDlg.h"

namespace corvelle::test {

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest();
  ~MainWindowTest() override;

  // Opens the window with the given settings-file text ("" for no file).
  ui::TMainDialog& Open(const std::string& settingsText = "", const QStringList& arguments = {});
  Ui::TMainDialog& Form() { return window->Form(); }
  QString Status() { return Form().StatusBar->text(); }
  // Types the paths into "In:" and "Out:".
  void Boxes(const std::string& in, const std::string& out) {
    Form().EditIn->setText(QString::fromStdString(in));
    Form().EditOut->setText(QString::fromStdString(out));
  }
  std::string Out() { return Form().EditOut->text().toStdString(); }
  // Serves the window's events until the running job has ended.
  void WaitForJob();
  // Captions of the file list, in list order.
  QStringList Captions();
  // A user's click in the file list at the entry (or an empty point).
  void ClickList(QListWidgetItem* item, Qt::KeyboardModifiers keys = {});
  // Types the text into an editable combo box, as the user does.
  void Type(QComboBox* box, const QString& text);
  // The file list's entry with the caption; nullptr when there is none.
  QListWidgetItem* Entry(const QString& caption);

  TempDir home;   // registry and settings file
  TempDir files;  // what the user splits and restores
  RecordingPrompt prompt;
  std::unique_ptr<ui::TMainDialog> window;
};

}  // namespace corvelle::test
