#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/launch.h"
#include "shell/desktop_launcher.h"

namespace corvelle::shell {
namespace {

class TDesktopServicesLauncher final : public program::TLauncher {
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

program::TLauncher& DesktopLauncher() {
  static TDesktopServicesLauncher launcher;
  return launcher;
}

}  // namespace corvelle::shell
