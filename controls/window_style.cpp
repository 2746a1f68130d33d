/*
 * Sets up dialog windows and stretches their fields and labels so that texts fit. Each function
 * acts on the widget it is given and keeps nothing between calls. For a line edit, WidestText can
 * supply the longest text to expect, and WidenToShow compares its width with TextRoom and changes
 * the geometry. Measuring uses the current font and style, so a later change of either calls for
 * measuring again.
 */
#include "controls/window_style.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

namespace corvelle::controls {

// setWindowFlags hides a window that is already shown, so this belongs before show().
void SetDialogFrame(QWidget& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // frameGeometry includes the title bar and move() places the frame's corner, so the two match.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

int TextRoom(const QLineEdit& field) {
  // The rectangle QLineEdit itself paints its text into.
  QStyleOptionFrame option;
  option.initFrom(&field);
  option.rect = field.rect();
  option.lineWidth = field.hasFrame()
                         ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
  option.state |= QStyle::State_Sunken;
  QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
  contents = contents.marginsRemoved(field.textMargins());
  constexpr int kEditMargin = 2;  // QLineEdit's fixed horizontal margin
  return contents.width() - 2 * kEditMargin;
}

QString WidestText(const QLineEdit& field, const QString& characters, int count) {
  const QFontMetrics metrics(field.font());
  // With no characters given the digit 0 is used, since front() must not be called on an empty
  // string.
  QChar widest = characters.isEmpty() ? QChar(u'0') : characters.front();
  for (const QChar c : characters)
    if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
  return QString(count, widest);
}

void WidenToShow(QLineEdit& field, const QString& text, int minLeft, int maxRight) {
  field.ensurePolished();  // a style sheet changes the frame and the font
  // As QLineEdit measures what it must scroll: the text, a pixel for the
  // cursor, and the font's overhang on either side.
  const QFontMetrics metrics(field.font());
  const int needed = metrics.horizontalAdvance(text) + 1 + std::max(0, -metrics.minLeftBearing()) +
                     std::max(0, -metrics.minRightBearing());
  int missing = needed - TextRoom(field);
  if (missing <= 0) return;
  QRect frame = field.geometry();
  // The inner max keeps a field already past maxRight from shrinking. With the right edge at 149,
  // 30 pixels missing and maxRight 159, the edge moves to 159 and 20 pixels remain for the left
  // side.
  const int right = std::min(frame.right() + missing, std::max(maxRight, frame.right()));
  missing -= right - frame.right();
  frame.setRight(right);
  // Takes what is still missing but stops at minLeft, so the text can stay partly hidden when both
  // limits are reached.
  frame.setLeft(std::max(frame.left() - missing, std::min(minLeft, frame.left())));
  field.setGeometry(frame);
}

void FitLabelsToText(QWidget& form) {
  for (QLabel* label : form.findChildren<QLabel*>()) {
    const int missing = label->sizeHint().width() - label->width();
    if (missing <= 0 || label->wordWrap()) continue;
    QWidget* parent = label->parentWidget();
    if (!parent) continue;
    // The free room: up to the nearest sibling on the label's rows to its left.
    const QRect place = label->geometry();
    int left = 2;
    for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QRect other = sibling->geometry();
      if (sibling == label || other.right() >= place.left() || other.bottom() < place.top() ||
          other.top() > place.bottom())
        continue;
      // right() is the last pixel inside, so a sibling ending at 49 gives 52 and leaves a gap of
      // two pixels.
      left = std::max(left, other.right() + 3);
    }
    const int grow = std::min(missing, place.left() - left);
    if (grow > 0) label->setGeometry(place.adjusted(-grow, 0, 0, 0));
  }
}

}  // namespace corvelle::controls
