#pragma once
// The stat dialog: one volume's record in a sortable grid, and a Close button.
// Created once; each showing fills the grid's data row anew. It is the Qt
// half of the inspection that inspect/ reads, and keeps its namespace.
#include <QDialog>
#include <memory>

#include "inspect/stat_info.h"

namespace Ui {
class TStatDialog;
}

namespace corvelle::controls {
class TSortGrid;
}

namespace corvelle::inspect {

class TStatDialog : public QDialog {
  Q_OBJECT

 public:
  // `programTitle` is the main window's caption, which the dialog bears too.
  explicit TStatDialog(const QString& programTitle, QWidget* parent = nullptr);
  ~TStatDialog() override;

  // Shows the values modally and returns when the dialog is closed.
  void ShowModal(const TStatInfo& info);

  controls::TSortGrid* Grid() const;

 signals:
  // Each showing, once the grid holds the values.
  void Shown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate(const QString& programTitle);
  void FormShow();
  void ButCloseClick();

  std::unique_ptr<Ui::TStatDialog> ui_;
  TStatInfo info_;
};

}  // namespace corvelle::inspect
