// The Verify command of the main window: the set of a volume checked as
// corvelle-cli verify checks it, in a dialog that shows the check's progress
// and then what it found.
#include <QFile>
#include <QMenu>

#include "controls/native_text.h"
#include "engine/set_check.h"
#include "platform/paths.h"
#include "program/status_codes.h"
#include "ui/MainDlg.h"
#include "ui/file_list.h"
#include "ui/verify_dialog.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {

void TMainDialog::FileVerifyClick() { VerifySet(controls::ToNative(ui_->EditIn->text())); }

void TMainDialog::VerifySet(const std::string& path) {
  if (path.empty()) {
    ShowErr(program::kStatusNoInput);
    return;
  }
  if (verifyDialog_ && verifyDialog_->Checking()) {
    ShowStatus(tr("A set is being checked: one check at a time."));
    return;
  }
  if (!fs_->FileExists(path) || fs_->DirectoryExists(path)) {
    ShowErr(program::kStatusNoFile);
    return;
  }
  const QString name = controls::FromNative(platform::FileNamePart(path));
  ShowStatus(tr("Checking the set of %1...").arg(name));
  delete verifyDialog_;                                 // the last check's, when it is still open
  verifyDialog_ = new TVerifyDialog(*fs_, path, this);  // the window owns it
  verifyDialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(verifyDialog_, &TVerifyDialog::Checked, this,
          [this](const engine::TSetCheck& check, program::TRestoreVerdict verdict) {
            if (check.stopped)
              ShowStatus(tr("The check was stopped."));
            else if (verdict == program::TRestoreVerdict::AsIs)
              ShowStatus(tr("The set is complete."));
            else if (verdict == program::TRestoreVerdict::ByRebuilding)
              ShowStatus(tr("The set is damaged, but its recovery volumes can rebuild it."));
            else
              ShowStatus(tr("The set is incomplete or damaged."));
          });
  connect(verifyDialog_, &TVerifyDialog::Failed, this, [this](const QString& error) {
    verifyDialog_->close();
    ShowDefaultError(*prompt_, this, std::runtime_error(error.toStdString()));
    ui_->StatusBar->clear();
  });
  verifyDialog_->open();
}

void TMainDialog::ListViewMenu(const QPoint& at) {
  QListWidgetItem* item = ui_->ListView->itemAt(at);
  if (!item) return;
  const std::string name = FileNameOf(*item);
  if (!IsVolumeName(name)) return;
  const std::string path = ui_->DirTreeFrom->Directory() + name;
  auto* menu = new QMenu(this);  // the window owns it until it closes
  menu->setObjectName("ListMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(ui_->FileVerify->text(), this, [this, path] { VerifySet(path); });
  menu->popup(ui_->ListView->viewport()->mapToGlobal(at));
}

}  // namespace corvelle::ui
