// What the desktop hears of a job over a private session bus of this run,
// with a notification service of the test's own on it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>

#include "program/settings_store.h"
#include "tests/ui/main_window_fixture.h"

namespace {

std::string busAddress;  // the private bus; "" when none could be started

}  // namespace

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// A desktop's notification service: the one call of the
// org.freedesktop.Notifications interface that the window makes.
class FakeNotifications final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct TNote {
    QString app, icon, summary, body;
    QVariantMap hints;
  };
  std::vector<TNote> notes;

 public slots:
  Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                           const QString& body, const QStringList&, const QVariantMap& hints, int) {
    notes.push_back({app, icon, summary, body, hints});
    return static_cast<uint>(notes.size());
  }
};

// What a dock reads of the program's task-bar entry.
class LauncherListener final : public QObject {
  Q_OBJECT

 public:
  struct TUpdate {
    QString app;
    double progress;
    bool visible;
  };
  std::vector<TUpdate> updates;

 public slots:
  void Update(const QString& app, const QVariantMap& properties) {
    updates.push_back({app, properties.value("progress").toDouble(),
                       properties.value("progress-visible").toBool()});
  }
};

class DesktopNoticesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    if (busAddress.empty()) GTEST_SKIP() << "no dbus-daemon to start a private session bus";
    service = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), "desktop"));
    ASSERT_TRUE(service->isConnected());
    ASSERT_TRUE(service->registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(service->registerObject("/org/freedesktop/Notifications", &notifications,
                                        QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service->connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", &launcher,
                                 SLOT(Update(QString, QVariantMap))));
    fs::create_directory(files.Path() / "vols");
    WriteFile(files.File("source.bin"), PatternBytes(40 * 8192));
  }
  void TearDown() override {
    if (window) WaitForJob();
    window.reset();
    if (service) {
      service.reset();
      QDBusConnection::disconnectFromBus("desktop");
    }
  }
  void OpenWindow(std::chrono::milliseconds noticeAfter) {
    ui::TStartOptions options;
    options.settingsFile = home.File("Corvelle.dat");
    options.prompt = &prompt;
    options.askDesktopForBrowser = false;
    options.noticeAfter = noticeAfter;
    window = std::make_unique<ui::TMainDialog>(options);
    window->show();
  }
  // A split of the source into vols/NAME_#N.vol, three blocks a volume.
  void Split(const char* name) {
    Form().ComboBoxSize->setEditText("Custom");
    program::Settings().Bytes = 4;
    Boxes(files.File("source.bin"), files.Dir() + "vols/" + name + ".vol");
    window->FileSplitClick();
    WaitForJob();
    ASSERT_EQ(Status(), "Finished sucessfuly");
  }
  // Serves the events until the service has heard `count` notes.
  bool Heard(std::size_t count) {
    for (int round = 0; round < 500 && notifications.notes.size() < count; ++round)
      QTest::qWait(10);
    return notifications.notes.size() >= count;
  }

  std::unique_ptr<QDBusConnection> service;
  FakeNotifications notifications;
  LauncherListener launcher;
};

TEST_F(DesktopNoticesTest, AJobEndingInTheBackgroundIsNotifiedAndItsProgressShown) {
  OpenWindow(std::chrono::milliseconds(0));
  QWidget other;  // where the user works meanwhile
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  Split("set");
  ASSERT_TRUE(Heard(1));
  ASSERT_EQ(notifications.notes.size(), 1u);
  const FakeNotifications::TNote& note = notifications.notes[0];
  EXPECT_EQ(note.app, "Corvelle");
  EXPECT_EQ(note.summary, "Split finished");
  EXPECT_EQ(note.body, "set.vol: Finished sucessfuly");
  EXPECT_EQ(note.hints.value("desktop-entry").toString(), "corvelle");
  // The entry's progress rose to the end and was taken away with the job.
  ASSERT_GE(launcher.updates.size(), 2u);
  double last = -1;
  for (std::size_t i = 0; i + 1 < launcher.updates.size(); ++i) {
    EXPECT_EQ(launcher.updates[i].app, "application://corvelle.desktop");
    EXPECT_TRUE(launcher.updates[i].visible);
    EXPECT_GE(launcher.updates[i].progress, last);
    last = launcher.updates[i].progress;
  }
  EXPECT_LE(last, 1.0);
  EXPECT_FALSE(launcher.updates.back().visible);
}

TEST_F(DesktopNoticesTest, OnlyALongJobWhileTheWindowIsInTheBackgroundIsNotified) {
  // Short of the time: nothing. The window in front: nothing.
  OpenWindow(std::chrono::hours(1));
  Split("short");
  OpenWindow(std::chrono::milliseconds(0));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Split("front");
  // In the background: the one note the service hears, after any the
  // others would have sent before it on the same connection.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  Split("back");
  ASSERT_TRUE(Heard(1));
  QTest::qWait(50);
  ASSERT_EQ(notifications.notes.size(), 1u);
  EXPECT_EQ(notifications.notes[0].body, "back.vol: Finished sucessfuly");
}

TEST_F(DesktopNoticesTest, WithoutANotificationServiceTheJobEndsAsEver) {
  ASSERT_TRUE(service->unregisterService("org.freedesktop.Notifications"));
  OpenWindow(std::chrono::milliseconds(0));
  Split("alone");
  EXPECT_TRUE(prompt.shown.empty());
  EXPECT_TRUE(notifications.notes.empty());
}

}  // namespace
}  // namespace corvelle::test

// A session bus of this run's own, so that the desktop's is never touched
// and a service can be played on it.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int daemon = 0;
  if (FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 "
                          "2>/dev/null",
                          "r")) {
    char address[512] = {}, pid[32] = {};
    if (std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out)) {
      busAddress = address;
      while (!busAddress.empty() && (busAddress.back() == '\n')) busAddress.pop_back();
      daemon = std::atoi(pid);
    }
    ::pclose(out);
  }
  if (!busAddress.empty())
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(busAddress));
  int status = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  if (daemon > 0) ::kill(daemon, SIGTERM);
  return status;
}

#include "desktop_notices_test.moc"
