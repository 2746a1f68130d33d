#include "shell/PrefDlg.h"

#include <QSignalBlocker>
#include <algorithm>
#include <exception>

#include "controls/window_style.h"
#include "platform/exception.h"
#include "platform/integer_text.h"
#include "ui_PrefDlg.h"

namespace corvelle::shell {
namespace {
constexpr int kCountLength = 6;  // what the block-count field lets the user type
constexpr int kFieldGap = 6;     // between a field and the buttons beside it
}  // namespace

int ShownItemIndex(const QComboBox& box) {
  const QString text = box.currentText();
  if (box.currentIndex() >= 0 && box.itemText(box.currentIndex()) == text)
    return box.currentIndex();
  return box.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void SelectItemIndex(QComboBox& box, int index) {
  const QSignalBlocker quiet(box);
  if (index < 0 || index >= box.count()) {
    box.setCurrentIndex(-1);
    box.setEditText(QString());
  } else {
    box.setCurrentIndex(index);
  }
}

TPrefDialog::TPrefDialog(const QString& programTitle, program::TSettings& settings,
                         std::string settingsFile, ErrorBox errorBox, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TPrefDialog>()),
      settings_(settings),
      settingsFile_(std::move(settingsFile)),
      errorBox_(std::move(errorBox)) {
  ui_->setupUi(this);
  controls::FitLabelsToText(*this);
  controls::SetDialogFrame(*this);
  // The lists start with nothing chosen. A typed text stays as typed, letter
  // case included: without a completer, leaving the field does not swap it
  // for an item that matches in another case.
  for (QComboBox* box : {ui_->ComboBoxSize, ui_->ComboBoxMethod, ui_->ComboBoxMode}) {
    box->setCompleter(nullptr);
    SelectItemIndex(*box, -1);
  }
  // Six characters in the dialog's font need more than the field's designed
  // width: it grows to the right, towards the buttons, so that none is cut.
  controls::WidenToShow(*ui_->EditNum,
                        controls::WidestText(*ui_->EditNum, "0123456789-", kCountLength),
                        ui_->EditNum->x(), ui_->ButSave->x() - kFieldGap);
  connect(ui_->ComboBoxSize, &QComboBox::editTextChanged, this, &TPrefDialog::ComboBoxSizeChange);
  // Typing is limited to six characters, but a longer stored count is shown
  // whole rather than cut, so that Save does not change it unnoticed.
  connect(ui_->EditNum, &QLineEdit::textEdited, this, [this](const QString& text) {
    ui_->EditNum->setMaxLength(std::max<int>(kCountLength, int(text.size())));
  });
  connect(ui_->ButSave, &QPushButton::clicked, this, &TPrefDialog::ButSaveClick);
  connect(ui_->ButClose, &QPushButton::clicked, this, &TPrefDialog::ButCloseClick);
  FormCreate(programTitle);
}

TPrefDialog::~TPrefDialog() {
  // The controls outlive this part of the dialog; a change they report while
  // they are torn down must not reach it.
  for (QObject* control : children()) control->disconnect(this);
}

void TPrefDialog::FormCreate(const QString& programTitle) { setWindowTitle(programTitle); }

void TPrefDialog::showEvent(QShowEvent* event) {
  controls::CentreOnScreen(*this);
  FormShow();
  QDialog::showEvent(event);
}

void TPrefDialog::FormShow() {
  const std::pair<QComboBox*, std::int32_t> lists[] = {{ui_->ComboBoxMethod, settings_.Method},
                                                       {ui_->ComboBoxSize, settings_.Size},
                                                       {ui_->ComboBoxMode, settings_.Mode}};
  for (const auto& [box, value] : lists)
    if (value != -1) SelectItemIndex(*box, value);
  ComboBoxSizeChange();
  const QString count = QString::number(settings_.Bytes);
  ui_->EditNum->setMaxLength(std::max<int>(kCountLength, int(count.size())));
  ui_->EditNum->setText(count);
  ui_->CBRestore->setChecked(settings_.Restore);
}

void TPrefDialog::ComboBoxSizeChange() {
  ui_->EditNum->setEnabled(ui_->ComboBoxSize->currentText() == QLatin1String("Custom"));
}

void TPrefDialog::ButSaveClick() {
  try {
    Save();
  } catch (const std::exception& e) {
    // The dialog stays open; what was stored before the failure stays.
    errorBox_(this, e);
    return;
  }
  accept();
}

void TPrefDialog::Save() {
  settings_.Method = ShownItemIndex(*ui_->ComboBoxMethod);
  settings_.Size = ShownItemIndex(*ui_->ComboBoxSize);
  settings_.Mode = ShownItemIndex(*ui_->ComboBoxMode);
  const QString count = ui_->EditNum->text();
  const auto bytes = platform::ParseInteger(count.toStdString());
  if (!bytes) throw Exception("'" + count.toStdString() + "' is not a valid integer value");
  settings_.Bytes = *bytes;
  settings_.Restore = ui_->CBRestore->isChecked();

  program::TRegistrySettings registry;
  WriteTo(registry);
  program::TFileSettings file(settingsFile_);
  WriteTo(file);
}

void TPrefDialog::WriteTo(program::TSettingsStore& store) const {
  for (const program::TPreference& preference : program::kPreferences)
    if (preference.savedByPreferencesDialog) program::WritePreference(store, preference, settings_);
}

void TPrefDialog::ButCloseClick() { reject(); }

}  // namespace corvelle::shell
