#pragma once
// What the program's dialogs share: a fixed dialog frame with only the
// close box, placement in the middle of the screen, the hourglass while a
// form is built.
#include <QCursor>
#include <QGuiApplication>
#include <QString>

class QLineEdit;
class QWidget;

namespace corvelle::controls {

// Dialog border with the system menu and close box, no other title-bar
// buttons and no "?" button.
void SetDialogFrame(QWidget& dialog);

// Moves the window to the middle of the screen it is on.
void CentreOnScreen(QWidget& window);

// The width a line edit gives its text: inside the frame, the text margins
// and the edit's own small margin on either side.
int TextRoom(const QLineEdit& field);

// `count` of the widest of `characters` in the field's font: the longest
// text of that many characters the field may have to show.
QString WidestText(const QLineEdit& field, const QString& characters, int count);

// Widens the field until `text` fits whole: to the right first, as far as
// `maxRight`, then to the left, as far as `minLeft` (its parent's
// coordinates, both included).
void WidenToShow(QLineEdit& field, const QString& text, int minLeft, int maxRight);

// A translated caption longer than its place: every label of the form whose
// one-line text does not fit grows to the left (the control it names is on
// its right), into the free room before it, up to what its text needs; a
// label whose text fits keeps the form's geometry.
void FitLabelsToText(QWidget& form);

// The hourglass for as long as the object lives, also when a step throws.
class TWaitCursor {
 public:
  TWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace corvelle::controls
