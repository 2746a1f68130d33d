#pragma once
// Small helpers for looking into the program's dialogs.
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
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
    if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == &window) names << w->objectName();
    w = w->nextInFocusChain();
  } while (w != start && names.size() < 50);
  return names;
}

// Shows the dialog modally without blocking the test.
inline bool OpenModal(QDialog& dialog) {
  dialog.open();
  return QTest::qWaitForWindowExposed(&dialog);
}

// Whether the field shows `text` whole, as painted: a text wider than the
// field is scrolled so that the cursor at its end stays visible, and the
// cursor then stands less than the text's width from where it stands at
// the start.
inline bool ShowsWhole(QLineEdit& field, const QString& text) {
  const QString kept = field.text();
  field.setText(text);
  const auto cursorX = [&field](bool atEnd) {
    atEnd ? field.end(false) : field.home(false);
    field.grab();  // the scroll position is worked out while painting
    return field.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  };
  const int span = cursorX(true) - cursorX(false);
  field.setText(kept);
  return span >= QFontMetrics(field.font()).horizontalAdvance(text);
}

}  // namespace corvelle::test
