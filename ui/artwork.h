#pragma once
// The program's pictures, drawn in code: splash, program icon, tool buttons.
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace corvelle::ui {

// 432 x 259, in the sixteen basic colours.
QPixmap SplashArtwork();
// The program's icon, also the icon of its volume files: the window's icon,
// and rendered at build time into the installed hicolor icons.
QIcon ProgramIcon();
// Paints it into the square (0, 0, size, size).
void DrawProgramIcon(QPainter& painter, qreal size);
QIcon SplitIcon();
QIcon RestoreIcon();
QIcon StatIcon();

}  // namespace corvelle::ui
