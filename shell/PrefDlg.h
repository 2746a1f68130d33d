#pragma once
// The preferences dialog: the start-up defaults of a split (size, method,
// mode, custom block count, self-restoring flag), saved to memory, to the
// registry and to the settings file.
#include <QDialog>
#include <memory>
#include <string>

#include "program/settings_store.h"
#include "shell/error_box.h"

namespace Ui {
class TPrefDialog;
}

class QComboBox;

namespace corvelle::shell {

class TPrefDialog : public QDialog {
  Q_OBJECT

 public:
  // `settings` are the program's in-memory preferences, which outlive the
  // dialog; `settingsFile` is the settings file that Save writes to.
  TPrefDialog(const QString& programTitle, program::TSettings& settings, std::string settingsFile,
              ErrorBox errorBox, QWidget* parent = nullptr);
  ~TPrefDialog() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void ComboBoxSizeChange();
  void ButSaveClick();
  void ButCloseClick();

 private:
  void FormCreate(const QString& programTitle);
  void FormShow();
  void Save();
  void WriteTo(program::TSettingsStore& store) const;

  std::unique_ptr<Ui::TPrefDialog> ui_;
  program::TSettings& settings_;
  std::string settingsFile_;
  ErrorBox errorBox_;
};

// The index of the item a combo box shows, -1 when its text is none of its
// items (nothing chosen, or a text the user typed).
int ShownItemIndex(const QComboBox& box);

// Selects the item by index without running change handlers; -1 or an index
// the box does not have leaves it showing nothing.
void SelectItemIndex(QComboBox& box, int index);

}  // namespace corvelle::shell
