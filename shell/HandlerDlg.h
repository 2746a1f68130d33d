#pragma once
// The "Default Handler" dialog: the start-up check of the ".vol" association
// on or off, and registration at once.
#include <QDialog>
#include <memory>

#include "shell/error_box.h"

namespace Ui {
class THandlerDialog;
}

namespace corvelle::shell {

class THandlerDialog : public QDialog {
  Q_OBJECT

 public:
  // `handler` and `defVolHandler` are the program's in-memory values, which
  // outlive the dialog; each showing reads them and Save changes them.
  THandlerDialog(const QString& programTitle, bool& handler, bool& defVolHandler, ErrorBox errorBox,
                 QWidget* parent = nullptr);
  ~THandlerDialog() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void ButSaveClick();
  void ButCloseClick();

 private:
  void FormCreate(const QString& programTitle);
  void FormShow();

  std::unique_ptr<Ui::THandlerDialog> ui_;
  bool& handler_;
  bool& defVolHandler_;
  ErrorBox errorBox_;
};

}  // namespace corvelle::shell
