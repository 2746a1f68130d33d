#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/launch.h"
#include "shell/desktop_launcher.h"

namespace corvelle::shell {
namespace {

class DesktopServicesLauncher final : public program::Launcher {
 public:
  // Not QDesktopServices: it reports success once the opener has started,
  // before the opener finds that no program takes the file.
  bool OpenDocument(const std::string& path) override { return platform::OpenWithDesktop(path); }
  void OpenUrl(const std::string& url) override {
    // StrictMode: an address that does not parse is not opened at all.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
  }
};

}  // namespace

program::Launcher& DesktopLauncher() {
  static DesktopServicesLauncher launcher;
  return launcher;
}

}  // namespace corvelle::shell
