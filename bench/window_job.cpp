// Runs one split or restore through the real main window, offscreen, as a
// user does: the boxes filled, the command clicked, the end awaited. Prints
// the seconds from the click to "Finished sucessfuly", and how late input
// reached the window: an event is posted every 5 ms while the job runs and
// its delay until the window handles it is recorded.
//
//   corvelle-bench-window split SOURCE OUTDIR BLOCKS
//   corvelle-bench-window restore VOLUME DESTDIR
//
// The window gets a registry and settings file of its own in a temporary
// directory; every box it shows is answered OK and printed. With
// CORVELLE_BENCH_GRAB=FILE.png the window is saved as a picture once its bar
// has passed the middle.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "program/settings_store.h"
#include "ui/MainDlg.h"
#include "ui/prompt.h"
#include "ui_MainDlg.h"

namespace {

using corvelle::engine::TAnswer;

class OkPrompt final : public corvelle::ui::TPrompt {
 public:
  TAnswer Show(QWidget*, corvelle::ui::TBoxKind, const QString& caption,
               const QString& text) override {
    std::fprintf(stderr, "box %s: %s\n", qPrintable(caption), qPrintable(text));
    return TAnswer::Ok;
  }
  void Withdraw() override {}
};

// An event that stands for a key press or a click: posted to the window and
// timed until its handler runs.
class Probe final : public QEvent {
 public:
  explicit Probe(qint64 postedNs) : QEvent(kType), postedNs(postedNs) {}
  static inline const QEvent::Type kType = static_cast<QEvent::Type>(QEvent::registerEventType());
  qint64 postedNs;
};

class ProbeFilter final : public QObject {
 public:
  explicit ProbeFilter(const QElapsedTimer& clock) : clock_(clock) {}
  std::vector<double> delaysMs;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != Probe::kType) return QObject::eventFilter(watched, event);
    delaysMs.push_back(
        static_cast<double>(clock_.nsecsElapsed() - static_cast<Probe*>(event)->postedNs) / 1e6);
    return true;
  }

 private:
  const QElapsedTimer& clock_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: corvelle-bench-window split SOURCE OUTDIR BLOCKS\n"
               "       corvelle-bench-window restore VOLUME DESTDIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QTemporaryDir home;
  qputenv("CORVELLE_REGISTRY_DIR", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const bool split = args.value(0) == "split";
  if (!(split && args.size() == 4) && !(args.value(0) == "restore" && args.size() == 3))
    return Usage();

  OkPrompt prompt;
  corvelle::ui::TStartOptions options;
  options.settingsFile = (home.path() + "/Corvelle.dat").toStdString();
  options.prompt = &prompt;
  options.askDesktopForBrowser = false;
  corvelle::ui::TMainDialog window(options);
  window.show();
  Ui::TMainDialog& form = window.Form();
  form.ComboBoxMethod->setCurrentText("Single-File");
  form.ComboBoxMode->setCurrentText("Overwrite");
  corvelle::program::Settings().Mode = 1;  // overwrite, for the split
  form.EditIn->setText(args[1]);
  form.EditOut->setText(QDir(args[2]).absolutePath() + "/");
  form.DirTreeTo->SetDirectory(QDir(args[2]).absolutePath().toStdString() + "/");
  if (split) {
    form.ComboBoxSize->setEditText("Custom");
    form.EditNum->setText(args[3]);
    corvelle::program::Settings().Bytes = args[3].toInt();
  }
  app.processEvents();

  QElapsedTimer clock;
  clock.start();
  ProbeFilter filter(clock);
  window.installEventFilter(&filter);
  const QString grab = qEnvironmentVariable("CORVELLE_BENCH_GRAB");
  bool grabbed = grab.isEmpty();
  QTimer prober;
  QObject::connect(&prober, &QTimer::timeout, [&] {
    QCoreApplication::postEvent(&window, new Probe(clock.nsecsElapsed()));
    if (!grabbed && form.ProgressBar->value() * 2 > form.ProgressBar->maximum())
      grabbed = window.grab().save(grab);
  });
  prober.start(5);

  const qint64 clicked = clock.nsecsElapsed();
  if (split)
    window.FileSplitClick();
  else
    window.FileRestoreClick();
  while (window.JobRunning()) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = static_cast<double>(clock.nsecsElapsed() - clicked) / 1e9;
  prober.stop();
  app.processEvents();

  const QString status = form.StatusBar->text();
  std::vector<double> delays = filter.delaysMs;
  std::sort(delays.begin(), delays.end());
  const double worst = delays.empty() ? 0 : delays.back();
  const double p99 = delays.empty() ? 0 : delays[delays.size() * 99 / 100];
  std::printf("%.3f %.1f %.1f %zu %s\n", seconds, worst, p99, delays.size(), qPrintable(status));
  return status == "Finished sucessfuly" ? 0 : 1;
}
