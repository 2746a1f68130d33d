#pragma once
// The About box: product name, version and who makes it.
#include <QDialog>
#include <memory>
#include <string_view>

namespace Ui {
class TAboutDialog;
}

namespace corvelle::shell {

class TAboutDialog : public QDialog {
  Q_OBJECT

 public:
  // Builds the caption and the product line once; every showing reuses them.
  TAboutDialog(std::string_view productName, std::string_view version, std::string_view webHost,
               QWidget* parent = nullptr);
  ~TAboutDialog() override;

 protected:
  // Enter and Escape close the box; every other key is ignored.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private slots:
  void CloseButClick();

 private:
  void FormCreate(std::string_view productName, std::string_view version, std::string_view webHost);

  std::unique_ptr<Ui::TAboutDialog> ui_;
};

}  // namespace corvelle::shell
