// The Settings, Internet and Help menus: the dialogs of the shell module, the
// documents and the web pages.
#include <filesystem>

#include "shell/AboutDlg.h"
#include "shell/HandlerDlg.h"
#include "shell/PrefDlg.h"
#include "ui/MainDlg.h"
#include "program/program_values.h"
#include "program/settings_store.h"
#include "program/status_codes.h"
#include "program/title.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {
namespace {

// Shows one of the dialogs created at start-up (a child of the main window)
// modally; nothing when its creation failed.
template <typename Dialog>
void ShowModal(QWidget& main) {
  if (auto* dialog = main.findChild<Dialog*>(QString(), Qt::FindDirectChildrenOnly)) dialog->exec();
}

}  // namespace

void TMainDialog::MIOptionsPreferencesClick() {
  ShowModal<shell::TPrefDialog>(*this);
  // Whichever button closed it: the lists show the settings in memory now,
  // which a failed Save may already have changed.
  ApplySettings(TNoChoice::ShowsNothing);
}

void TMainDialog::FileHandling1Click() { ShowModal<shell::THandlerDialog>(*this); }

void TMainDialog::OpenDocument(const std::string& path) {
  if (launcher_->OpenDocument(path)) return;
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  prompt_->Show(this, TBoxKind::Error, program::kProgramTitle,
                QString::fromStdString(shell::DocumentNotOpenedText(path, exists)));
}

void TMainDialog::MIOptionsFiltersClick() { OpenDocument(settingsFile_); }

void TMainDialog::OpenWebPage(shell::WebPage page) {
  if (!shell::OpenWebPage(*launcher_, program::BrowserFound(), webHost_, page)) ShowErr(program::kStatusNoBrowser);
}

void TMainDialog::MenuItem22Click() { OpenWebPage(shell::WebPage::Home); }

void TMainDialog::MenuItem26Click() { OpenWebPage(shell::WebPage::TechSupport); }

void TMainDialog::Downloads1Click() { OpenWebPage(shell::WebPage::Downloads); }

void TMainDialog::MenuItem28Click() { OpenDocument(shell::ShippedFilePath(shell::kHelpFile)); }

void TMainDialog::MenuItem30Click() { OpenDocument(shell::ShippedFilePath(shell::kInstructionsFile)); }

void TMainDialog::MenuItem31Click() { OpenDocument(shell::ShippedFilePath(shell::kNoticesFile)); }

void TMainDialog::About1Click() { ShowModal<shell::TAboutDialog>(*this); }

}  // namespace corvelle::ui
