/*
 * Paints the splash picture and the icons with QPainter instead of loading image files. Small
 * helpers draw a disk, a page and an arrow at given positions, and the pictures are put together
 * from them, later shapes covering earlier ones. Icons pass a drawing function to IconFrom, which
 * runs it once for each pixmap size, so their coordinates are fractions of the side. The helpers
 * leave their last pen, brush and font on the painter, so a caller sets its own before it draws
 * on.
 */
#include "ui/artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace corvelle::ui {
namespace {

// The sixteen colours of the classic palette that the pictures keep to.
const QColor kBlack(0, 0, 0), kNavy(0, 0, 128), kGreen(0, 128, 0), kTeal(0, 128, 128),
    kMaroon(128, 0, 0), kGray(128, 128, 128), kSilver(192, 192, 192), kLime(0, 255, 0),
    kYellow(255, 255, 0), kAqua(0, 255, 255), kWhite(255, 255, 255), kOlive(128, 128, 0);

// A floppy disk in a w x w square at (x, y), with a number on its label.
void DrawDisk(QPainter& p, qreal x, qreal y, qreal w, const QColor& body, const QString& number) {
  QPainterPath shape;
  const qreal notch = w * 0.12;
  shape.moveTo(x, y);
  shape.lineTo(x + w - notch, y);
  shape.lineTo(x + w, y + notch);
  shape.lineTo(x + w, y + w);
  shape.lineTo(x, y + w);
  shape.closeSubpath();
  p.setPen(QPen(kBlack, w / 32));
  p.setBrush(body);
  p.drawPath(shape);
  // Metal shutter.
  p.setBrush(kSilver);
  p.drawRect(QRectF(x + w * 0.25, y, w * 0.45, w * 0.3));
  p.setBrush(kGray);
  p.drawRect(QRectF(x + w * 0.52, y + w * 0.05, w * 0.1, w * 0.2));
  // Label.
  p.setBrush(kWhite);
  const QRectF label(x + w * 0.15, y + w * 0.45, w * 0.7, w * 0.5);
  p.drawRect(label);
  // The icons pass an empty number and keep a blank label. The text height follows the disk: the
  // splash's 60-pixel disks get 18-pixel digits.
  if (!number.isEmpty()) {
    QFont font("Sans", 8, QFont::Bold);
    font.setPixelSize(static_cast<int>(w * 0.3));
    p.setFont(font);
    p.setPen(kNavy);
    p.drawText(label, Qt::AlignCenter, number);
  }
}

// A page with a folded corner in a w x h box at (x, y).
void DrawPage(QPainter& p, qreal x, qreal y, qreal w, qreal h, bool lines) {
  const qreal fold = w * 0.3;
  QPainterPath page;
  page.moveTo(x, y);
  page.lineTo(x + w - fold, y);
  page.lineTo(x + w, y + fold);
  page.lineTo(x + w, y + h);
  page.lineTo(x, y + h);
  page.closeSubpath();
  // The floor of 1 keeps the outline from fading in small icons: a page 6.4 wide would otherwise
  // get a pen of 0.32.
  p.setPen(QPen(kBlack, std::max<qreal>(1, w / 20)));
  p.setBrush(kWhite);
  p.drawPath(page);
  p.setBrush(kSilver);
  p.drawPolygon(QPolygonF(
      {QPointF(x + w - fold, y), QPointF(x + w - fold, y + fold), QPointF(x + w, y + fold)}));
  if (!lines) return;
  p.setPen(QPen(kGray, std::max<qreal>(1, w / 24)));
  // Text lines start below the fold and stop short of the lower edge. For h = 80 they lie 28,
  // 37.6, 47.2, 56.8 and 66.4 below the top; the next, at 76, is past the limit of 72.
  for (qreal ly = y + h * 0.35; ly < y + h * 0.9; ly += h * 0.12)
    p.drawLine(QPointF(x + w * 0.15, ly), QPointF(x + w * 0.85, ly));
}

// Draws each size afresh rather than scaling one picture, so pen widths with a minimum suit the
// small sizes. The parameter is a plain function pointer, so a lambda passed here can't capture
// anything.
QIcon IconFrom(void (*draw)(QPainter&, qreal)) {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until filled; transparency also keeps the area around
    // the shapes clear.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    icon.addPixmap(pixmap);
  }
  return icon;
}

void DrawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // d is the unit vector along the arrow and n its perpendicular. The two points must differ, or
  // this divides by zero. From (118, 152) to (168, 152) with width 4, the head's tip lies at (174,
  // 152), 6 past the end point, and its base at x = 162, 7.2 to either side.
  const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
  const QPointF n(-d.y(), d.x());
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF({to + d * width * 1.5, to - d * width * 1.5 + n * width * 1.8,
                           to - d * width * 1.5 - n * width * 1.8}));
}

}  // namespace

QPixmap SplashArtwork() {
  QPixmap pixmap(432, 259);
  pixmap.fill(kBlack);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

  // A grid of faint lines, as on a terminal of old.
  p.setPen(QPen(QColor(0, 64, 0), 1));
  for (int x = 0; x < 432; x += 18) p.drawLine(x, 0, x, 259);
  for (int y = 0; y < 259; y += 18) p.drawLine(0, y, 432, y);

  // The name and what the program does.
  QFont title("Sans", 34, QFont::Bold);
  title.setPixelSize(48);
  p.setFont(title);
  p.setPen(kTeal);
  // The darker copy goes first, 2 pixels right and down, so that the bright title painted over it
  // leaves it showing as a shadow.
  p.drawText(QRectF(2, 16, 432, 60), Qt::AlignHCenter, "Corvelle");
  p.setPen(kAqua);
  p.drawText(QRectF(0, 14, 432, 60), Qt::AlignHCenter, "Corvelle");
  QFont small("Sans", 10);
  small.setPixelSize(14);
  p.setFont(small);
  p.setPen(kLime);
  p.drawText(QRectF(0, 72, 432, 20), Qt::AlignHCenter,
             "cuts files into volumes and joins them back");

  // One file cut into three numbered disks.
  DrawPage(p, 40, 112, 62, 80, true);
  p.setPen(QPen(kYellow, 2, Qt::DashLine));
  // The cuts lie near the thirds of the page, which spans y 112 to 192, and overhang its sides by
  // 6 pixels.
  p.drawLine(QPointF(34, 138), QPointF(108, 138));
  p.drawLine(QPointF(34, 165), QPointF(108, 165));
  DrawArrow(p, QPointF(118, 152), QPointF(168, 152), kLime, 4);
  const QColor bodies[] = {kNavy, kMaroon, kGreen};
  for (int i = 0; i < 3; ++i)
    DrawDisk(p, 184 + i * 72, 116 + (i % 2) * 10, 60, bodies[i], QString::number(i + 1));

  // Version and a plain line of text at the foot.
  p.setPen(kOlive);
  p.drawLine(20, 214, 412, 214);
  p.setFont(small);
  p.setPen(kSilver);
  p.drawText(QRectF(24, 222, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, "Version 3.4");
  p.setPen(kGray);
  p.drawText(QRectF(208, 222, 200, 20), Qt::AlignRight | Qt::AlignVCenter, "Loading...");
  return pixmap;
}

void DrawProgramIcon(QPainter& p, qreal s) {
  DrawDisk(p, s * 0.04, s * 0.04, s * 0.92, kNavy, QString());
  // On the label, one bar cut into three numbered pieces: what a split makes.
  const QColor pieces[] = {kMaroon, kGreen, kTeal};
  // The three pieces and two gaps take 3 * 0.16 + 2 * 0.04 = 0.56 of the side, from 0.24 to 0.80,
  // which stays within the disk's label (about 0.18 to 0.82).
  const qreal left = s * 0.24, top = s * 0.62, height = s * 0.2;
  const qreal width = s * 0.16, gap = s * 0.04;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(pieces[i]);
    p.drawRect(QRectF(left + i * (width + gap), top, width, height));
  }
  p.setPen(QPen(kYellow, std::max<qreal>(1, s / 32), Qt::SolidLine, Qt::FlatCap));
  for (int i = 1; i < 3; ++i) {
    // The middle of the gap before piece i: for i = 1 that is 0.42 of the side, between the first
    // piece's end at 0.40 and the second's start at 0.44.
    const qreal x = left + i * (width + gap) - gap / 2;
    p.drawLine(QPointF(x, top - s * 0.06), QPointF(x, top + height + s * 0.06));
  }
}

QIcon ProgramIcon() { return IconFrom(DrawProgramIcon); }

QIcon SplitIcon() {
  return IconFrom([](QPainter& p, qreal s) {
    DrawPage(p, s * 0.05, s * 0.1, s * 0.4, s * 0.8, false);
    p.setPen(QPen(kMaroon, s / 10, Qt::SolidLine, Qt::RoundCap));
    // Crosses the page at half its height and is drawn after it, so the cut lies on top.
    p.drawLine(QPointF(s * 0.02, s * 0.5), QPointF(s * 0.48, s * 0.5));
    DrawDisk(p, s * 0.55, s * 0.08, s * 0.4, kNavy, QString());
    DrawDisk(p, s * 0.55, s * 0.52, s * 0.4, kNavy, QString());
  });
}

QIcon RestoreIcon() {
  return IconFrom([](QPainter& p, qreal s) {
    DrawDisk(p, s * 0.05, s * 0.08, s * 0.4, kGreen, QString());
    DrawDisk(p, s * 0.05, s * 0.52, s * 0.4, kGreen, QString());
    DrawPage(p, s * 0.55, s * 0.1, s * 0.4, s * 0.8, true);
  });
}

QIcon StatIcon() {
  return IconFrom([](QPainter& p, qreal s) {
    DrawDisk(p, s * 0.05, s * 0.05, s * 0.7, kTeal, QString());
    p.setPen(QPen(kBlack, s / 10));
    // Partly transparent, so that the disk shows through the lens.
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPointF(s * 0.6, s * 0.6), s * 0.22, s * 0.22);
    p.setPen(QPen(kMaroon, s / 8, Qt::SolidLine, Qt::RoundCap));
    // The handle starts where the lens's rim meets the diagonal: 0.6 + 0.22 * 0.707 is about 0.76.
    p.drawLine(QPointF(s * 0.76, s * 0.76), QPointF(s * 0.94, s * 0.94));
  });
}

}  // namespace corvelle::ui
