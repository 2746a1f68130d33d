/*
 * Shows a small box whose texts are set once, in the constructor; each showing only centres it
 * again. Enter and the close button end it with accept, Escape with reject.
 */
#include "shell/AboutDlg.h"

#include <QKeyEvent>

#include "controls/window_style.h"
#include "program/links.h"
#include "program/title.h"
#include "ui_AboutDlg.h"

// Registers the module's pictures (a static library must do it explicitly).
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace corvelle::shell {

TAboutDialog::TAboutDialog(std::string_view productName, std::string_view version,
                           std::string_view webHost, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TAboutDialog>()) {
  // Runs before setupUi so that the pictures are registered when the form is built. The function
  // stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
  InitShellResources();
  ui_->setupUi(this);
  controls::SetDialogFrame(*this);
  QFont font = this->font();
  font.setPixelSize(11);
  setFont(font);
  // A copy of the dialog's font, so that only the size differs.
  QFont productFont = font;
  productFont.setPixelSize(19);
  ui_->LabProd_1->setFont(productFont);
  connect(ui_->CloseBut, &QToolButton::clicked, this, &TAboutDialog::CloseButClick);
  FormCreate(productName, version, webHost);
}

// Defined here, where Ui::TAboutDialog is complete, as unique_ptr needs to delete it.
TAboutDialog::~TAboutDialog() = default;

void TAboutDialog::FormCreate(std::string_view productName, std::string_view version,
                              std::string_view webHost) {
  const controls::TWaitCursor wait;
  // A string_view need not end in a null, so its length is passed too.
  const QString name = QString::fromUtf8(productName.data(), qsizetype(productName.size()));
  const QString ver = QString::fromUtf8(version.data(), qsizetype(version.size()));
  setWindowTitle("About " + name + " " + ver);
  ui_->LabProd_1->setText(name + " " + ver + " for " + program::kPlatformName);
  ui_->LabWeb->setText(
      "Web: " + QString::fromStdString(program::WebAddress(webHost, program::TWebPage::Home)));
}

// QDialog's own key handling is not called.
void TAboutDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) accept();
  // As every dialog of the desktop closes.
  if (event->key() == Qt::Key_Escape) reject();
}

void TAboutDialog::showEvent(QShowEvent* event) {
  controls::CentreOnScreen(*this);
  QDialog::showEvent(event);
}

void TAboutDialog::CloseButClick() { accept(); }

}  // namespace corvelle::shell
