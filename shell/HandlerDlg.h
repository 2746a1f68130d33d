#pragma once
// The "Default Handler" dialog: the start-up check of the ".vol" association
// on or off, and registration at once.
#include <QDialog>
#include <functional>
#include <memory>

#include "shell/error_box.h"

namespace Ui {
class THandlerDialog;
}

namespace corvelle::shell {

class THandlerDialog : public QDialog {
  Q_OBJECT

 public:
  // Stores the Handler setting in the registry store (section Settings).
  using StoreHandler = std::function<void(bool handler)>;

  // `handler` and `defVolHandler` are the program's in-memory values, which
  // outlive the dialog; each showing reads them and Save changes them.
  THandlerDialog(const QString& programTitle, bool& handler, bool& defVolHandler,
                 StoreHandler storeHandler, QWidget* parent = nullptr);
  ~THandlerDialog() override;

  void SetErrorBox(ErrorBox box) { errorBox_ = std::move(box); }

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
  StoreHandler storeHandler_;
  ErrorBox errorBox_ = ShowDefaultErrorBox;
};

}  // namespace corvelle::shell
