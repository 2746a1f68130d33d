/*
 * Puts a main window on temporary directories and drives it as a user would. The constructor
 * points the registry and desktop variables into the home directory before a test can open a
 * window, and the destructor removes them only after the window is gone. Helpers that reach the
 * form go through the current window, so one must be open before they are called.
 */
#include "tests/ui/main_window_fixture.h"

#include <QCoreApplication>
#include <QTest>

namespace corvelle::test {

MainWindowTest::MainWindowTest() {
  qputenv("CORVELLE_REGISTRY_DIR", QByteArray::fromStdString(home.Path().string()));
  // The account's own desktop settings are never touched.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.File("config")));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.File("data")));
  qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(home.File("system-data")));
}

MainWindowTest::~MainWindowTest() {
  // The window may be null here, when a test opened none or has already reset it.
  if (window) WaitForJob();
  window.reset();
  for (const char* name :
       {"CORVELLE_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
    qunsetenv(name);
}

ui::TMainDialog& MainWindowTest::Open(const std::string& settingsText,
                                      const QStringList& arguments) {
  const std::string settingsFile = home.File("Corvelle.dat");
  if (!settingsText.empty()) WriteFile(settingsFile, settingsText);
  ui::TStartOptions options;
  options.arguments = arguments;
  options.settingsFile = settingsFile;
  options.prompt = &prompt;
  options.askDesktopForBrowser = false;
  // The new window is built before the assignment destroys the previous one; a reference from an
  // earlier Open is dangling afterwards.
  window = std::make_unique<ui::TMainDialog>(options);
  return *window;
}

void MainWindowTest::WaitForJob() {
  while (window->JobRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // One more pass without waiting, for events still queued when the job ended.
  QCoreApplication::processEvents();
}

QStringList MainWindowTest::Captions() {
  QStringList captions;
  for (int row = 0; row < Form().ListView->count(); ++row)
    captions << Form().ListView->item(row)->text();
  return captions;
}

void MainWindowTest::ClickList(QListWidgetItem* item, Qt::KeyboardModifiers keys) {
  QListWidget* list = Form().ListView;
  // Without an item the click lands 5 pixels inside the bottom right corner: (195, 95) in a 200 by
  // 100 viewport.
  const QPoint at = item ? list->visualItemRect(item).center()
                         : QPoint(list->viewport()->width() - 5, list->viewport()->height() - 5);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, at);
}

void MainWindowTest::Type(QComboBox* box, const QString& text) {
  box->lineEdit()->clear();
  QTest::keyClicks(box->lineEdit(), text);
}

QListWidgetItem* MainWindowTest::Entry(const QString& caption) {
  const auto found = Form().ListView->findItems(caption, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

}  // namespace corvelle::test
