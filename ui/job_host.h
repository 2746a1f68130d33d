#pragma once
// The window's side of the running job: the values it shares with the
// worker, the hand-over to this thread, the progress bar's scale, the
// worker's calls, stopping, and the job's start and finish. The main window
// keeps the form and the commands; it fills the job record and hands it here.
#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/job.h"
#include "platform/files.h"
#include "ui/desktop_notices.h"
#include "ui/progress_scale.h"
#include "ui/prompt.h"
#include "ui/qt_hand_over.h"

class QProgressBar;
class QWidget;

namespace corvelle::ui {

// What the host asks of the window it runs in.
struct TJobWindow {
  QWidget* window = nullptr;                 // parent of the boxes; the hand-over's thread
  QProgressBar* bar = nullptr;               // the job's progress
  std::function<void(unsigned)> showStatus;  // a status code in the status bar
  // A status code's text with more after it ("Finished sucessfuly. Rebuilt
  // from the recovery volumes: ..."), for a restore that rebuilt volumes.
  std::function<void(unsigned, const std::string&)> showStatusWith;
  std::function<void()> reloadFiles;  // after a job that finished
  std::function<void()> close;        // closes the window once its job ended
  // A job at least this long that ends while the window is in the
  // background is told to the desktop.
  std::chrono::milliseconds noticeAfter{10000};
};

class TJobHost final : private engine::TUserCalls {
  Q_DECLARE_TR_FUNCTIONS(TJobHost)

 public:
  TJobHost(TJobWindow window, TPrompt& prompt, platform::FileSystem& fs);
  // A job still running holds references to the window; it is let end first.
  ~TJobHost() override;

  bool Running() const { return shared_.Running; }

  // Starts a worker for the job, or refuses it while one runs (status 5).
  // The hourglass shows until the job ends. Throws when no worker could be
  // started; nothing is left running then.
  void StartNewThread(engine::TSplitJob job);

  // Asks whether to stop the running job, which waits at its next block
  // while the question is open; on OK it stops there, on Cancel it goes on.
  // A job that ends meanwhile takes the question away (it is reported once
  // the question has gone, and nothing is stopped). True when a stop is
  // asked for (now or before).
  bool AskToStopJob();
  // The window is being closed: true when it may close now. While a job
  // runs, the user is asked to stop it, and on OK the window closes once
  // the worker has ended.
  bool MayClose();

 private:
  // The worker's completion, on this thread after the running flag cleared.
  void ThreadFinished(const engine::TJobOutcome& outcome);
  void ReportOutcome(const engine::TJobOutcome& outcome);
  void RestoreJobCursor();
  // The desktop's notification of a long job that ended in the background.
  void NotifyDesktop(const engine::TJobOutcome& outcome, unsigned status);

  // The worker's calls, run on this thread.
  void SetProgressMax(std::int64_t blocks) override;
  void StepProgressBy(std::int64_t blocks) override;
  engine::TAnswer AskUser(const std::string& text, engine::TAskKind kind) override;

  TJobWindow window_;
  TPrompt& prompt_;
  platform::FileSystem& fs_;
  engine::TJobShared shared_;
  TQtHandOver handOver_;
  engine::TSplitJob job_;  // the running job's record, as it was handed over
  bool jobCursor_ = false;
  TBarScale barScale_;
  std::int64_t blocksDone_ = 0;  // progress steps of the running job
  // The window was closed while a job ran and the user stopped it: it
  // closes once the worker has ended.
  bool closeWhenJobEnds_ = false;
  // The stop question is open; the outcome of a job that ended meanwhile.
  bool askingToStop_ = false;
  std::optional<engine::TJobOutcome> endedWhileAsked_;
  TDesktopNotices notices_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace corvelle::ui
