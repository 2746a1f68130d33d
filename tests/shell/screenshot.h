#pragma once
// Saves a picture of a window for a person to look at, beside the test
// executable in screenshots/.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

namespace corvelle::test {

inline QString SaveScreenshot(QWidget& window, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  const QString path = dir + "/" + name + ".png";
  window.grab().save(path);
  return path;
}

}  // namespace corvelle::test
