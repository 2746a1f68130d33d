#pragma once
// Small helpers for looking into the program's dialogs.
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{' << list.join(", ").toStdString() << '}';
}

namespace corvelle::test {

// The names of the widgets that Tab visits, starting at `first`.
inline QStringList TabOrder(QWidget& window, const char* first) {
  QStringList names;
  QWidget* start = window.findChild<QWidget*>(first);
  QWidget* w = start;
  do {
    // Controls of the form itself, not the parts inside a control.
    if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == &window)
      names << w->objectName();
    w = w->nextInFocusChain();
  } while (w != start && names.size() < 50);
  return names;
}

// Shows the dialog modally without blocking the test.
inline bool OpenModal(QDialog& dialog) {
  dialog.open();
  return QTest::qWaitForWindowExposed(&dialog);
}

}  // namespace corvelle::test
