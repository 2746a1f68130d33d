#pragma once
// The program's pictures, drawn in code: splash, program icon, tool buttons.
#include <QIcon>
#include <QPixmap>

namespace corvelle::ui {

// 432 x 259, in the sixteen basic colours.
QPixmap SplashArtwork();
QIcon ProgramIcon();
QIcon SplitIcon();
QIcon RestoreIcon();
QIcon StatIcon();

}  // namespace corvelle::ui
