// Files and folders dropped on the main window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "controls/native_text.h"
#include "ui/MainDlg.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {
namespace {

// The one local file or folder a drag carries; "" for anything else.
QString DroppedPath(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return {};
  const QString path = url.toLocalFile();
  return QFileInfo::exists(path) ? path : QString();
}

}  // namespace

void TMainDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainDialog::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainDialog::dropEvent(QDropEvent* event) {
  const QString path = DroppedPath(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  if (!QFileInfo(path).isDir()) {
    OpenSourceFile(QFileInfo(path).absoluteFilePath());
    return;
  }
  const std::string directory = controls::ToNative(QFileInfo(path).absoluteFilePath());
  const QWidget* at = childAt(event->position().toPoint());
  const bool destination =
      at && (at == ui_->EditOut || at == ui_->DirTreeTo || ui_->DirTreeTo->isAncestorOf(at));
  if (!destination) {
    ui_->DirTreeFrom->SetDirectory(directory);
    return;
  }
  ui_->DirTreeTo->SetDirectory(directory);
  // As a click in the tree would: "Out:" shows the directory the tree holds.
  DirTreeToClick();
}

}  // namespace corvelle::ui
