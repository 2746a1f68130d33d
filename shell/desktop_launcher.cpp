#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "shell/launcher.h"

namespace corvelle::shell {
namespace {

class DesktopServicesLauncher final : public Launcher {
 public:
  void OpenDocument(const std::string& path) override {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  }
  void OpenUrl(const std::string& url) override {
    // StrictMode: an address that does not parse is not opened at all.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
  }
};

}  // namespace

Launcher& DesktopLauncher() {
  static DesktopServicesLauncher launcher;
  return launcher;
}

}  // namespace corvelle::shell
