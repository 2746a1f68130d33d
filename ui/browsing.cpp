// Source and destination browsing: the trees, the file list and the options
// strip's change handlers.
#include <QDir>
#include <QFile>

#include "controls/native_text.h"
#include "controls/window_style.h"
#include "platform/paths.h"
#include "program/program_values.h"
#include "program/settings_store.h"
#include "program/status_codes.h"
#include "ui/MainDlg.h"
#include "ui/file_list.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {

void TMainDialog::ReloadListView() {
  const controls::TWaitCursor hourglass;
  QListWidget* list = ui_->ListView;
  list->setUpdatesEnabled(false);
  // Emptied before the directory is looked at: FillFileList returns without adding anything when
  // the path isn't absolute or doesn't exist, and the list then stays empty.
  list->clear();
  const std::string directory = platform::WithTrailingSeparator(ui_->DirTreeFrom->Directory());
  FillFileList(*list, directory, *ui_->DirTreeFrom->ShellIcons(), volumeIcon_);
  list->setUpdatesEnabled(true);
}

void TMainDialog::DirTreeChange() { ReloadListView(); }

void TMainDialog::DirTreeFromClick() { ReloadListView(); }

void TMainDialog::DirTreeToClick() {
  ui_->EditOut->setText(QString::fromStdString(ui_->DirTreeTo->Directory()));
}

void TMainDialog::ListViewClick() {
  // Starts afresh on each click, so a single-file pick leaves no earlier collection behind;
  // TestPickedSource takes a filled one as a sign of a multiple pick.
  program::SelectedFiles().clear();
  QListWidget* list = ui_->ListView;
  if (list->count() == 0) {
    ShowErr(program::kStatusNothingSelected);
    return;
  }
  const std::string directory = ui_->DirTreeFrom->Directory();
  if (program::Settings().Method == 1) {
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->isSelected())
        program::SelectedFiles().push_back(directory + FileNameOf(*list->item(row)));
    // The dots stand in for the file names; TestPickedSource looks for this ending to refuse a
    // split.
    SourcePicked(controls::FromNative(directory + "..."));
    return;
  }
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) {
      SourcePicked(controls::FromNative(directory + FileNameOf(*list->item(row))));
      return;
    }
  }
  ShowErr(program::kStatusNothingSelected);
}

void TMainDialog::SourcePicked(const QString& path) {
  ui_->EditIn->setText(path);
  // Remembered so that TestPickedSource can tell a picked path from one typed over it later.
  pickedIn_ = path;
  // FileSplitClick may have completed the output for the previous source. A different source puts
  // back the directory typed then, but only while the box still shows that completed text; an
  // output edited since stays, as does one for the same source.
  if (completedOut_.source != path && ui_->EditOut->text() == completedOut_.completed &&
      !completedOut_.completed.isEmpty())
    ui_->EditOut->setText(completedOut_.directory);
}

void TMainDialog::ComboBoxSizeChange() {
  ui_->EditNum->setEnabled(ui_->ComboBoxSize->currentText() == "Custom");
}

void TMainDialog::ComboBoxMethodChange() {
  const bool multiple = ui_->ComboBoxMethod->currentText() == "Multiple";
  QListWidget* list = ui_->ListView;
  list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
  // A list that takes one entry shows one: the entries collected before
  // leave it, the current one stays.
  if (!multiple && list->selectedItems().size() > 1) {
    QListWidgetItem* current = list->currentItem();
    list->clearSelection();
    if (current) current->setSelected(true);
  }
  program::Settings().Method = multiple ? 1 : 0;
}

void TMainDialog::ComboBoxModeChange() {
  // A split reads this setting, where 0 means secure; a restore reads the box's text instead.
  program::Settings().Mode = ui_->ComboBoxMode->currentText() == "Overwrite" ? 1 : 0;
}

void TMainDialog::CBRestoreClick() { program::Settings().Restore = ui_->CBRestore->isChecked(); }

void TMainDialog::EditNumChange() {
  // The box's count is the next job's custom block count; an empty box is 0.
  bool ok = false;
  const int blocks = ui_->EditNum->text().toInt(&ok);
  // Text that is neither a number nor empty keeps the previous count: "12" stores 12, clearing the
  // box stores 0, and "x" changes nothing.
  if (ok || ui_->EditNum->text().isEmpty()) program::Settings().Bytes = ok ? blocks : 0;
}

}  // namespace corvelle::ui
