#pragma once
// What the program's dialogs share: a fixed dialog frame with only the
// close box, placement in the middle of the screen, the hourglass while a
// form is built.
#include <QCursor>
#include <QGuiApplication>

class QWidget;

namespace corvelle::controls {

// Dialog border with the system menu and close box, no other title-bar
// buttons and no "?" button.
void SetDialogFrame(QWidget& dialog);

// Moves the window to the middle of the screen it is on.
void CentreOnScreen(QWidget& window);

// The hourglass for as long as the object lives, also when a step throws.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace corvelle::controls
