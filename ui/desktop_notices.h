#pragma once
// What the desktop hears of a running job over the session bus: its
// progress on the program's task-bar entry (the launcher-entry signal that
// docks and task managers read), and a notification when a long job ends
// while the window is in the background (freedesktop Notifications). Where
// no session bus or no notification service runs, nothing is sent and
// nothing waits.
#include <QDBusConnection>
#include <QString>
#include <memory>

namespace corvelle::ui {

class TDesktopNotices {
 public:
  TDesktopNotices();
  ~TDesktopNotices();
  TDesktopNotices(const TDesktopNotices&) = delete;
  TDesktopNotices& operator=(const TDesktopNotices&) = delete;

  // The job's progress, 0 to 1, on the task-bar entry; sent when it has
  // moved by a percent or more.
  void Progress(double done);
  // The job has ended: the entry shows no progress any more.
  void ProgressEnded();
  // A desktop notification; sent without waiting for an answer.
  void Notify(const QString& summary, const QString& body);

 private:
  bool Connected() const;

  QString connectionName_;
  std::unique_ptr<QDBusConnection> bus_;
  int shownPercent_ = -1;  // the progress last sent, in percent; -1 for none
};

}  // namespace corvelle::ui
