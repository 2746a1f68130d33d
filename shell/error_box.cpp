/*
 * Blocks in a modal critical message box, titled with the application's display name, until the
 * user dismisses it.
 */
#include "shell/error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace corvelle::shell {

void ShowDefaultErrorBox(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), message + ".");
}

}  // namespace corvelle::shell
