#pragma once
// The main window's one-text status bar, with its click and double-click.
#include <QLabel>
#include <QMouseEvent>

namespace corvelle::ui {

class TStatusLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void Clicked();
  void DoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) emit Clicked();
    QLabel::mousePressEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // Not passed on: the base class would take it for another press.
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
    event->accept();
  }
};

}  // namespace corvelle::ui
