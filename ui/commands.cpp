// The split and restore commands and the job they start.
#include <algorithm>

#include <QApplication>
#include <QFileInfo>

#include "engine/errors.h"
#include "engine/split_thread.h"
#include "engine/volume_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "program/command_input.h"
#include "program/program_values.h"
#include "program/result_texts.h"
#include "program/settings_store.h"
#include "program/status_codes.h"
#include "ui/MainDlg.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {
namespace {

std::string TextOf(const QLineEdit* box) { return QFile::encodeName(box->text()).toStdString(); }
std::string TextOf(const QComboBox* box) { return box->currentText().toStdString(); }

// Raised when a split's volumes would overwrite its own source.
class EOutputIsInput : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace

void TMainDialog::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const ENoOutputSpecified&) {
    ShowErr(kStatusNoOutput);
  } catch (const ENoInputSpecified&) {
    ShowErr(kStatusNoInput);
  } catch (const ENoMedia&) {
    ShowErr(kStatusNoMedia);
  } catch (const EOutputIsInput&) {
    ShowErr(kStatusOutputExists);
  } catch (const std::exception& error) {
    ShowDefaultError(*prompt_, this, error);
  }
}

void TMainDialog::FileSplitClick() {
  RunCommand([this] {
    platform::FileSystem& fs = *fs_;
    const std::string input = TextOf(ui_->EditIn);
    const std::string typed = TextOf(ui_->EditOut);
    const std::string output = program::TestSplitPaths(fs, input, typed);
    if (output != typed)
      ui_->EditOut->setText(QFile::decodeName(QByteArray::fromStdString(output)));
    program::TestSplitDirectory(fs, output);
    if (program::VolumesCoverInput(fs, input, output, TextOf(ui_->ComboBoxMethod)))
      throw EOutputIsInput("Error - The volumes would overwrite the input file");
    StartNewThread(TOperation::Split);
  });
}

void TMainDialog::FileRestoreClick() {
  RunCommand([this] {
    program::TestInputGiven(TextOf(ui_->EditIn));
    program::TestOutputGiven(TextOf(ui_->EditOut));
    // The single-file restore writes into the destination tree's directory,
    // which must then be one; the multi-file restore writes into the Out:
    // box's directory and never reads the tree.
    if (engine::MethodFor(TextOf(ui_->ComboBoxMethod)) == engine::TMethod::SingleFile) {
      const std::string destination = ui_->DirTreeTo->Directory();
      if (destination == "?") throw ENoOutputSpecified("Error - No destination directory selected");
      program::TestOutputDirectory(*fs_, destination);
    }
    StartNewThread(TOperation::Restore);
  });
}

void TMainDialog::StartNewThread(TOperation operation) {
  if (shared_.Running) {
    // The running job keeps its hourglass until it ends.
    ShowErr(kStatusAlreadyRunning);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  jobCursor_ = true;
  shared_.Running = true;

  const bool split = operation == TOperation::Split;
  engine::TSplitJob job;
  job.Operation = split ? engine::kSplitRequested : engine::kRestoreRequested;
  job.InputPath = TextOf(ui_->EditIn);
  job.OutputPath = TextOf(ui_->EditOut);
  job.DestDirectory = ui_->DirTreeTo->Directory();
  job.MethodText = TextOf(ui_->ComboBoxMethod);
  job.SizeText = TextOf(ui_->ComboBoxSize);
  job.CustomBlocks = program::Settings().Bytes;
  job.SecureMode =
      split ? program::Settings().Mode == 0 : ui_->ComboBoxMode->currentText() == "Secure";
  job.SelectedCount = static_cast<std::int32_t>(program::SelectedFiles().size());
  if (split) job.Checksum = program::ChecksumSetting();
  shared_.JobState = job.Operation;
  shared_.ResultCode = engine::kResultNone;
  workerToldUser_ = false;
  runningOperation_ = operation;
  try {
    engine::TSplitThread::Start(
        std::move(job), shared_, *this, handOver_, [this] { ThreadFinished(); }, *fs_);
  } catch (...) {
    // No worker exists, so nothing will clear the flag later.
    shared_.Running = false;
    RestoreJobCursor();
    throw;
  }
  ShowErr(split ? kStatusSplitting : kStatusRestoring);
}

void TMainDialog::RestoreJobCursor() {
  if (!jobCursor_) return;
  jobCursor_ = false;
  QApplication::restoreOverrideCursor();
}

void TMainDialog::ThreadFinished() {
  RestoreJobCursor();
  const std::int32_t result = shared_.ResultCode;
  const char* message = program::ResultBoxText(result);
  // A worker that has shown the user what went wrong needs no second box
  // for the same failure; the status below still tells it did not finish.
  if (message && !workerToldUser_) prompt_->Show(this, TBoxKind::Error, "Error", message);
  if (message || result == engine::kResultNotSplitFile) {
    ShowErr(kStatusInterrupted);
  } else {
    ReloadListView();
    // Without an error code the job may still have stopped early: an error
    // the worker showed itself was an error; a Cancel answer to one of its
    // questions was the user's choice, told as corvelle-cli tells it.
    ShowErr(shared_.Stopped                            ? kStatusStopped
            : shared_.JobState == engine::kJobComplete ? kStatusFinished
            : workerToldUser_                          ? kStatusInterrupted
                                                       : kStatusStopped);
  }
  ui_->ProgressBar->setValue(0);
  blocksDone_ = 0;
  shared_.ResultCode = engine::kResultNone;
  if (closeWhenJobEnds_) {
    closeWhenJobEnds_ = false;
    close();
  }
}

bool TMainDialog::AskToStopJob() {
  if (shared_.StopRequested) return true;
  const char* question = runningOperation_ == TOperation::Split ? "Stop the running split?"
                                                                : "Stop the running restore?";
  if (prompt_->Show(this, TBoxKind::Question, "Confirm", question) != engine::TAnswer::Ok)
    return false;
  // Harmless when the job ended while the question was open.
  shared_.RequestStop();
  return true;
}

void TMainDialog::SetProgressMax(std::int64_t blocks) {
  // A range of 0 to 0 would turn the bar into a busy animation that outlives
  // the job: the scale gives a job without blocks an empty bar of one step.
  barScale_ = TBarScale(blocks);
  blocksDone_ = 0;
  ui_->ProgressBar->setRange(0, barScale_.Maximum());
  ui_->ProgressBar->setValue(0);
}

void TMainDialog::StepProgress() { StepProgressBy(1); }

void TMainDialog::StepProgressBy(std::int64_t blocks) {
  // One update for the whole batch; the bar never passes its maximum.
  if (blocks <= 0) return;
  blocksDone_ += blocks;
  ui_->ProgressBar->setValue(barScale_.ValueFor(blocksDone_));
}

engine::TAnswer TMainDialog::AskUser(const std::string& text, engine::TAskKind kind) {
  const bool question = kind == engine::TAskKind::Confirmation;
  // Every message of the error kind ends the job that shows it.
  if (!question) workerToldUser_ = true;
  return prompt_->Show(this, question ? TBoxKind::Question : TBoxKind::Error,
                       question ? "Confirm" : "Error", QString::fromStdString(text));
}

}  // namespace corvelle::ui
