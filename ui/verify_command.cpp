// The Verify command of the main window: the set of a volume checked as
// corvelle-cli verify checks it, on a thread of its own (a checksum list
// makes it read every volume), and what it found in a dialog.
#include <QApplication>
#include <QFile>
#include <QMenu>

#include "engine/set_check.h"
#include "platform/paths.h"
#include "program/status_codes.h"
#include "ui/MainDlg.h"
#include "ui/file_list.h"
#include "ui/verify_dialog.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {

void TMainDialog::FileVerifyClick() {
  VerifySet(QFile::encodeName(ui_->EditIn->text()).toStdString());
}

void TMainDialog::VerifySet(const std::string& path) {
  if (path.empty()) {
    ShowErr(program::kStatusNoInput);
    return;
  }
  if (verifier_.joinable()) {
    ShowStatus(tr("A set is being checked: one check at a time."));
    return;
  }
  if (!fs_->FileExists(path) || fs_->DirectoryExists(path)) {
    ShowErr(program::kStatusNoFile);
    return;
  }
  const QString name = QFile::decodeName(QByteArray::fromStdString(platform::FileNamePart(path)));
  ShowStatus(tr("Checking the set of %1...").arg(name));
  QApplication::setOverrideCursor(Qt::BusyCursor);
  platform::FileSystem& fs = *fs_;
  verifier_ = std::thread([this, &fs, path] {
    std::optional<engine::TSetCheck> check;
    std::string failure;
    try {
      check = engine::CheckVolumeSet(fs, path);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    QMetaObject::invokeMethod(
        this,
        [this, path, check = std::move(check), failure] {
          verifier_.join();
          QApplication::restoreOverrideCursor();
          if (!check) {
            ShowDefaultError(*prompt_, this, std::runtime_error(failure));
            ui_->StatusBar->clear();
            return;
          }
          ShowStatus(check->Restorable() ? tr("The set is complete.")
                                         : tr("The set is incomplete or damaged."));
          auto* dialog = new TVerifyDialog(path, *check, this);  // the window owns it
          dialog->setAttribute(Qt::WA_DeleteOnClose);
          dialog->open();
        },
        Qt::QueuedConnection);
  });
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
