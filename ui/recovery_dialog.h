#pragma once
// The small dialog of Settings > Recovery Volumes: how many recovery volumes
// a split from the window writes ([Options] Recovery= in Corvelle.dat).
#include <optional>

#include <QDialog>

#include "engine/recovery/recovery_amount.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvelle::ui {

class TRecoveryDialog final : public QDialog {
  Q_OBJECT

 public:
  TRecoveryDialog(QWidget* parent, const engine::TRecoveryAmount& current);

  // What the box holds, when it is a count or a percentage.
  std::optional<engine::TRecoveryAmount> Amount() const;
  QLineEdit* EditRecovery() const { return edit_; }

 private:
  void TextChanged();

  QLineEdit* edit_;
  QLabel* hint_;
  QPushButton* ok_;
};

}  // namespace corvelle::ui
