// The Settings, Internet and Help menus (the Run menu is commands.cpp): the
// dialogs the program's start handed over, the documents and the web pages.
#include <filesystem>

#include <QDialog>

#include "program/program_values.h"
#include "program/settings_store.h"
#include "program/status_codes.h"
#include "program/title.h"
#include "ui/MainDlg.h"
#include "ui/recovery_dialog.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {
namespace {

// Shows one of the dialogs created at start-up modally; nothing when its
// creation failed.
void ShowModal(QDialog* dialog) {
  if (dialog) dialog->exec();
}

}  // namespace

void TMainDialog::MIOptionsPreferencesClick() {
  ShowModal(dialogs_.preferences);
  // Whichever button closed it: the lists show the settings in memory now,
  // which a failed Save may already have changed.
  ApplySettings(TNoChoice::ShowsNothing);
}

void TMainDialog::FileHandling1Click() { ShowModal(dialogs_.fileHandler); }

void TMainDialog::OpenDocument(const std::string& path) {
  if (launcher_->OpenDocument(path)) return;
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  prompt_->Show(this, TBoxKind::Error, program::kProgramTitle,
                QString::fromStdString(program::DocumentNotOpenedText(path, exists)));
}

void TMainDialog::MIOptionsFiltersClick() { OpenDocument(settingsFile_); }

void TMainDialog::MIOptionsRecoveryClick() {
  TRecoveryDialog dialog(this, program::RecoverySetting());
  if (dialog.exec() != QDialog::Accepted || !dialog.Amount()) return;
  program::RecoverySetting() = *dialog.Amount();
  try {
    program::TFileSettings(settingsFile_).SetRecovery(*dialog.Amount());
  } catch (const std::exception& e) {
    // Kept for this run; the file could not take it.
    prompt_->Show(this, TBoxKind::Error, program::kProgramTitle, QString::fromStdString(e.what()));
  }
}

void TMainDialog::OpenWebPage(program::TWebPage page) {
  if (!program::OpenWebPage(*launcher_, program::BrowserFound(), webHost_, page))
    ShowErr(program::kStatusNoBrowser);
}

void TMainDialog::MenuItem22Click() { OpenWebPage(program::TWebPage::Home); }

void TMainDialog::MenuItem26Click() { OpenWebPage(program::TWebPage::TechSupport); }

void TMainDialog::Downloads1Click() { OpenWebPage(program::TWebPage::Downloads); }

void TMainDialog::MenuItem28Click() { OpenDocument(program::ShippedFilePath(program::kHelpFile)); }

void TMainDialog::MenuItem30Click() {
  OpenDocument(program::ShippedFilePath(program::kInstructionsFile));
}

void TMainDialog::MenuItem31Click() {
  OpenDocument(program::ShippedFilePath(program::kNoticesFile));
}

void TMainDialog::About1Click() { ShowModal(dialogs_.about); }

}  // namespace corvelle::ui
