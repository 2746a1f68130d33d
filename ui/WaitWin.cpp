/*
 * Paints a frameless splash window, centred on the primary screen when there is one, with its
 * picture inside a raised frame.
 */
#include "ui/WaitWin.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "ui/artwork.h"

namespace corvelle::ui {

TWaitDialog::TWaitDialog(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(SplashArtwork()) {
  // The 432 x 259 picture plus 3 pixels on each side: 432 + 6 = 438 and 259 + 6 = 265.
  setFixedSize(438, 265);
  // Qt then skips erasing the background, so paintEvent must cover the whole window itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

void TWaitDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.drawPixmap(3, 3, picture_);
  // A raised frame line around the whole window.
  p.setPen(QColor(255, 255, 255));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(QColor(128, 128, 128));
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

}  // namespace corvelle::ui
