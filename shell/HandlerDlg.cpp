#include "shell/HandlerDlg.h"

#include <exception>

#include "controls/window_style.h"
#include "program/file_association.h"
#include "program/settings_store.h"
#include "ui_HandlerDlg.h"

namespace corvelle::shell {

THandlerDialog::THandlerDialog(const QString& programTitle, bool& handler, bool& defVolHandler,
                               ErrorBox errorBox, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::THandlerDialog>()),
      handler_(handler),
      defVolHandler_(defVolHandler),
      errorBox_(std::move(errorBox)) {
  ui_->setupUi(this);
  controls::SetDialogFrame(*this);
  connect(ui_->ButSave, &QPushButton::clicked, this, &THandlerDialog::ButSaveClick);
  connect(ui_->ButClose, &QPushButton::clicked, this, &THandlerDialog::ButCloseClick);
  FormCreate(programTitle);
}

THandlerDialog::~THandlerDialog() = default;

void THandlerDialog::FormCreate(const QString& programTitle) { setWindowTitle(programTitle); }

void THandlerDialog::showEvent(QShowEvent* event) {
  controls::CentreOnScreen(*this);
  FormShow();
  QDialog::showEvent(event);
}

void THandlerDialog::FormShow() {
  ui_->CBHandler->setChecked(handler_);
  ui_->CBDefVOL->setChecked(defVolHandler_);
}

// "Volume - VOL" decides whether the Handler setting is stored, "Auto check"
// whether the association is registered now. The dialog closes either way,
// also after a registry error, which then goes to the error box.
void THandlerDialog::ButSaveClick() {
  handler_ = ui_->CBHandler->isChecked();
  defVolHandler_ = ui_->CBDefVOL->isChecked();
  try {
    if (ui_->CBDefVOL->isChecked())
      program::TRegistrySettings().WriteBool(program::kSettingsSection, program::kHandler,
                                             handler_);
    if (ui_->CBHandler->isChecked())
      program::MakeDefHandler(std::string(program::kVolumeExtension));
    // The desktop's default is the user's to give: only here, on the
    // user's own Save with "Volume - VOL" ticked.
    if (ui_->CBDefVOL->isChecked()) program::MakeDesktopDefault();
  } catch (const std::exception& e) {
    accept();
    errorBox_(parentWidget(), e);
    return;
  }
  accept();
}

void THandlerDialog::ButCloseClick() { reject(); }

}  // namespace corvelle::shell
