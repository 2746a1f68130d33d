// Build tool: renders the program's icon, as the window shows it, into the
// files a freedesktop icon theme expects:
//   <out>/hicolor/<n>x<n>/apps/corvelle.png for each size,
//   <out>/hicolor/scalable/apps/corvelle.svg.
// One drawing for all of them, so the menu, the file manager and the window
// never show different pictures.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

#include "ui/artwork.h"

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool RenderPng(const QString& root, int size) {
  const QString dir = root + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
  if (!QDir().mkpath(dir)) return false;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    corvelle::ui::DrawProgramIcon(painter, size);
  }
  return image.save(dir + "/corvelle.png", "PNG");
}

bool RenderSvg(const QString& root) {
  const QString dir = root + "/hicolor/scalable/apps";
  if (!QDir().mkpath(dir)) return false;
  constexpr int kViewBox = 256;
  QSvgGenerator svg;
  svg.setFileName(dir + "/corvelle.svg");
  svg.setSize(QSize(kViewBox, kViewBox));
  svg.setViewBox(QRect(0, 0, kViewBox, kViewBox));
  svg.setTitle("Corvelle");
  svg.setDescription("Corvelle: a file cut into numbered volumes");
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  corvelle::ui::DrawProgramIcon(painter, kViewBox);
  return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  // No window is shown; the offscreen platform lets this run on a build
  // machine without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int size : kSizes)
    if (!RenderPng(root, size)) {
      std::fprintf(stderr, "cannot write the %dx%d icon under %s\n", size, size, argv[1]);
      return 1;
    }
  if (!RenderSvg(root)) {
    std::fprintf(stderr, "cannot write the scalable icon under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
