#include "ui/desktop_notices.h"

#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "program/title.h"

namespace corvelle::ui {
namespace {

// The installed desktop entry names the program to the desktop.
constexpr char kDesktopEntry[] = "corvelle";
constexpr char kLauncherPath[] = "/org/corvelle/LauncherEntry";

}  // namespace

TDesktopNotices::TDesktopNotices()
    : connectionName_(QString("corvelle-notices-%1").arg(reinterpret_cast<quintptr>(this))) {
  // Only a session bus that is there: without one the bus library would try
  // to start one for the display.
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
      (runtime.isEmpty() || !QFileInfo(QFile::decodeName(runtime) + "/bus").exists()))
    return;
  // A connection of its own, made now: the bus of the environment the
  // window was opened in, whatever connections the process made before.
  bus_ = std::make_unique<QDBusConnection>(
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_));
}

TDesktopNotices::~TDesktopNotices() {
  if (!bus_) return;
  bus_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

bool TDesktopNotices::Connected() const { return bus_ && bus_->isConnected(); }

void TDesktopNotices::Progress(double done) {
  if (!Connected()) return;
  const int percent = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * 100));
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  QDBusMessage update =
      QDBusMessage::createSignal(kLauncherPath, "com.canonical.Unity.LauncherEntry", "Update");
  update << QString("application://%1.desktop").arg(kDesktopEntry)
         << QVariantMap{{"progress", percent / 100.0}, {"progress-visible", true}};
  bus_->send(update);
}

void TDesktopNotices::ProgressEnded() {
  if (!Connected() || shownPercent_ < 0) return;
  shownPercent_ = -1;
  QDBusMessage update =
      QDBusMessage::createSignal(kLauncherPath, "com.canonical.Unity.LauncherEntry", "Update");
  update << QString("application://%1.desktop").arg(kDesktopEntry)
         << QVariantMap{{"progress", 0.0}, {"progress-visible", false}};
  bus_->send(update);
}

void TDesktopNotices::Notify(const QString& summary, const QString& body) {
  if (!Connected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                     "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
  call << QString(program::kProductName) << quint32(0) << QString(kDesktopEntry) << summary << body
       << QStringList() << QVariantMap{{"desktop-entry", QString(kDesktopEntry)}} << qint32(-1);
  // No answer is awaited: without a service the bus answers with an error
  // that nobody reads.
  bus_->send(call);
}

}  // namespace corvelle::ui
