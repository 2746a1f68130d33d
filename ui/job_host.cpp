#include "ui/job_host.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QWidget>
#include <utility>

#include "controls/native_text.h"
#include "engine/errors.h"
#include "engine/split_thread.h"
#include "platform/paths.h"
#include "platform/translation.h"
#include "program/job_outcome.h"
#include "program/status_codes.h"

namespace corvelle::ui {

TJobHost::TJobHost(TJobWindow window, TPrompt& prompt, platform::FileSystem& fs)
    : window_(std::move(window)), prompt_(prompt), fs_(fs), handOver_(window_.window) {}

TJobHost::~TJobHost() {
  while (shared_.Running) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(window_.window);
  RestoreJobCursor();
}

void TJobHost::StartNewThread(engine::TSplitJob job) {
  if (shared_.Running) {
    // The running job keeps its hourglass until it ends.
    window_.showStatus(program::kStatusAlreadyRunning);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  jobCursor_ = true;
  shared_.Running = true;
  shared_.JobState = job.Operation;
  shared_.ResultCode = engine::kResultNone;
  job_ = job;
  started_ = std::chrono::steady_clock::now();
  try {
    engine::TSplitThread::Start(
        std::move(job), shared_, *this, handOver_,
        [this](const engine::TJobOutcome& outcome) { ThreadFinished(outcome); }, fs_);
  } catch (...) {
    // No worker exists, so nothing will clear the flag later.
    shared_.Running = false;
    RestoreJobCursor();
    throw;
  }
  window_.showStatus(job_.Operation == engine::kSplitRequested ? program::kStatusSplitting
                                                               : program::kStatusRestoring);
}

void TJobHost::RestoreJobCursor() {
  if (!jobCursor_) return;
  jobCursor_ = false;
  QApplication::restoreOverrideCursor();
}

void TJobHost::ThreadFinished(const engine::TJobOutcome& outcome) {
  if (askingToStop_) {
    // A question about a job that has ended has nothing left to ask.
    endedWhileAsked_ = outcome;
    prompt_.Withdraw();
    return;
  }
  ReportOutcome(outcome);
}

void TJobHost::ReportOutcome(const engine::TJobOutcome& outcome) {
  RestoreJobCursor();
  const program::TOutcomeWords words = program::OutcomeWords(job_, outcome);
  if (words.errorBox) {
    prompt_.Show(window_.window, TBoxKind::Error, "Error", words.errorBox);
  } else if (const std::string& failure = outcome.FailureText;
             outcome.End == engine::TJobEnd::Failed && !failure.empty() &&
             failure.rfind(job_.InputPath + ":", 0) != 0) {
    // A later volume of the set that holds no record (cut short, or another
    // file under its name) is named in a box, as a damaged one is; the file
    // the user picked keeps its status text alone.
    prompt_.Show(window_.window, TBoxKind::Error, "Error",
                 QString::fromStdString(failure + ".\n\rRestore canceled."));
  }
  // Only a job without an error code reads the source directory again.
  if (outcome.ResultCode == engine::kResultNone) window_.reloadFiles();
  const std::string& note = outcome.RebuiltVolumes.empty() || words.closingWords.empty()
                                ? outcome.RecoveryNote
                                : words.closingWords.back();
  if (!note.empty() && window_.showStatusWith)
    window_.showStatusWith(words.status, note);
  else
    window_.showStatus(words.status);
  notices_.ProgressEnded();
  NotifyDesktop(outcome, words.status);
  window_.bar->setValue(0);
  blocksDone_ = 0;
  if (closeWhenJobEnds_) {
    closeWhenJobEnds_ = false;
    window_.close();
  }
}

void TJobHost::NotifyDesktop(const engine::TJobOutcome& outcome, unsigned status) {
  if (std::chrono::steady_clock::now() - started_ < window_.noticeAfter) return;
  if (window_.window->isActiveWindow()) return;  // the user sees the window
  const bool split = job_.Operation == engine::kSplitRequested;
  QString summary;
  switch (outcome.End) {
    case engine::TJobEnd::Finished:
      summary = split ? tr("Split finished") : tr("Restore finished");
      break;
    case engine::TJobEnd::Stopped:
      summary = split ? tr("Split stopped") : tr("Restore stopped");
      break;
    case engine::TJobEnd::FailedShown:
    case engine::TJobEnd::Failed:
      summary = split ? tr("Split failed") : tr("Restore failed");
      break;
  }
  // The set a split made, or the set a restore read.
  const std::string& path = split ? job_.OutputPath : job_.InputPath;
  notices_.Notify(summary, tr("%1: %2").arg(controls::FromNative(platform::FileNamePart(path)),
                                            QString::fromStdString(program::StatusText(status))));
}

bool TJobHost::AskToStopJob() {
  if (shared_.StopRequested) return true;
  if (!shared_.Running || askingToStop_) return false;
  const char* question = job_.Operation == engine::kSplitRequested ? "Stop the running split?"
                                                                   : "Stop the running restore?";
  askingToStop_ = true;
  shared_.Hold();
  const engine::TAnswer answer =
      prompt_.Show(window_.window, TBoxKind::Question, "Confirm", question);
  askingToStop_ = false;
  const bool stop = answer == engine::TAnswer::Ok && !endedWhileAsked_;
  if (stop) shared_.RequestStop();
  shared_.Release();
  if (endedWhileAsked_) {
    const engine::TJobOutcome outcome = *std::exchange(endedWhileAsked_, std::nullopt);
    ReportOutcome(outcome);
  }
  return stop;
}

bool TJobHost::MayClose() {
  if (!shared_.Running) return true;
  const bool stop = AskToStopJob();
  // The job may have ended while the question was open, and the user wants out.
  if (!shared_.Running && stop) return true;
  closeWhenJobEnds_ = stop;
  return false;
}

void TJobHost::SetProgressMax(std::int64_t blocks) {
  // A range of 0 to 0 would turn the bar into a busy animation that outlives
  // the job: the scale gives a job without blocks an empty bar of one step.
  barScale_ = TBarScale(blocks);
  blocksDone_ = 0;
  window_.bar->setRange(0, barScale_.Maximum());
  window_.bar->setValue(0);
  notices_.Progress(0);
}

void TJobHost::StepProgressBy(std::int64_t blocks) {
  // One update for the whole batch; the bar never passes its maximum.
  if (blocks <= 0) return;
  blocksDone_ += blocks;
  window_.bar->setValue(barScale_.ValueFor(blocksDone_));
  notices_.Progress(static_cast<double>(window_.bar->value()) / window_.bar->maximum());
}

engine::TAnswer TJobHost::AskUser(const std::string& text, engine::TAskKind kind) {
  const bool question = kind != engine::TAskKind::Error;
  return prompt_.Show(window_.window,
                      kind == engine::TAskKind::SkippableDisk ? TBoxKind::QuestionOrSkip
                      : question                              ? TBoxKind::Question
                                                              : TBoxKind::Error,
                      question ? QCoreApplication::translate("TJobHost", "Confirm")
                               : QCoreApplication::translate("TJobHost", "Error"),
                      QString::fromStdString(platform::TranslateLines(text)));
}

}  // namespace corvelle::ui
