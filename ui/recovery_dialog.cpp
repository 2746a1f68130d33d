/*
 * Asks for an amount of recovery volumes and lets OK be pressed only while the text parses. Each
 * edit runs TextChanged, which tests the text through Amount and sets the button and the hint to
 * match. The caller reads the result from Amount too, so both follow the same parser; the dialog
 * itself saves nothing.
 */
#include "ui/recovery_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/recovery/recovery_format.h"
#include "program/title.h"

namespace corvelle::ui {

TRecoveryDialog::TRecoveryDialog(QWidget* parent, const engine::TRecoveryAmount& current)
    : QDialog(parent),
      edit_(new QLineEdit(QString::fromStdString(engine::RecoveryAmountText(current)), this)),
      hint_(new QLabel(this)),
      ok_(nullptr) {
  setWindowTitle(QString::fromUtf8(program::kProgramTitle));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("Recovery volumes written after the data volumes of each split:\n"
                              "a count (2), or a percentage of the data volumes (10%).\n"
                              "0 writes none. With N recovery volumes, any N volumes of the set\n"
                              "may be lost or damaged and the restore still rebuilds them."),
                           this);
  label->setBuddy(edit_);
  layout->addWidget(label);
  layout->addWidget(edit_);
  layout->addWidget(hint_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(edit_, &QLineEdit::textChanged, this, &TRecoveryDialog::TextChanged);
  // The initial text was set before the connection, so no signal has checked it. This call does,
  // and it has to come after ok_ is assigned because TextChanged uses it.
  TextChanged();
}

std::optional<engine::TRecoveryAmount> TRecoveryDialog::Amount() const {
  // Spaces around the amount are dropped first, so " 10% " is parsed as "10%".
  return engine::ParseRecoveryAmount(edit_->text().trimmed().toStdString());
}

void TRecoveryDialog::TextChanged() {
  const bool valid = Amount().has_value();
  ok_->setEnabled(valid);
  hint_->setText(valid ? QString()
                       : tr("Not a count from 0 to 10000 or a percentage such as 10%."));
}

}  // namespace corvelle::ui
