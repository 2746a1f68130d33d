// The split and restore commands: their input tests, and the job record
// they hand to the job host. Their texts are translated in the context of
// the window's form, "TMainDialog": tr() would look under the class's name
// with its namespace, which the catalogue does not use.
#include <QCoreApplication>
#include <QFileInfo>

#include "engine/errors.h"
#include "engine/volume_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "program/command_input.h"
#include "program/program_values.h"
#include "program/settings_store.h"
#include "program/status_codes.h"
#include "program/stopped_split.h"
#include "ui/MainDlg.h"
#include "ui/job_host.h"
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
    ShowErr(program::kStatusNoOutput);
  } catch (const ENoInputSpecified&) {
    ShowErr(program::kStatusNoInput);
  } catch (const ENoMedia&) {
    ShowErr(program::kStatusNoMedia);
  } catch (const EOutputIsInput&) {
    ShowErr(program::kStatusOutputExists);
  } catch (const std::exception& error) {
    ShowDefaultError(*prompt_, this, error);
  }
}

void TMainDialog::FileSplitClick() {
  RunCommand([this] {
    platform::FileSystem& fs = *fs_;
    const std::string input = TextOf(ui_->EditIn);
    const std::string typed = TextOf(ui_->EditOut);
    if (!TestPickedSource(input)) return;
    const std::string output = program::TestSplitPaths(fs, input, typed);
    if (output != typed) {
      ui_->EditOut->setText(QFile::decodeName(QByteArray::fromStdString(output)));
      completedOut_ = {QFile::decodeName(QByteArray::fromStdString(typed)), ui_->EditOut->text(),
                       ui_->EditIn->text()};
    }
    program::TestOutputForFiles(typed, output);
    program::TestSplitDirectory(fs, output);
    if (program::VolumesCoverInput(fs, input, output, TextOf(ui_->ComboBoxMethod)))
      throw EOutputIsInput("Error - The volumes would overwrite the input file");
    StartNewThread(TOperation::Split);
  });
}

bool TMainDialog::TestPickedSource(const std::string& input) {
  // The folder and "..." that Multiple puts into "In:" name no file.
  if (!program::SelectedFiles().empty() && ui_->EditIn->text() == pickedIn_ &&
      pickedIn_.endsWith("...")) {
    ShowStatus(QCoreApplication::translate(
        "TMainDialog",
        "One file at a time is split: set Method to Single-File and click the file to "
        "split."));
    return false;
  }
  if (!pickedIn_.isEmpty() && ui_->EditIn->text() == pickedIn_ && !fs_->FileExists(input) &&
      !fs_->DirectoryExists(input)) {
    ShowStatus(
        QCoreApplication::translate("TMainDialog", "%1 is no longer there.")
            .arg(QFile::decodeName(QByteArray::fromStdString(platform::FileNamePart(input)))));
    ReloadListView();
    return false;
  }
  return true;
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

bool TMainDialog::JobRunning() const { return host_->Running(); }

void TMainDialog::StartNewThread(TOperation operation) {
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
  if (split) job.Recovery = program::RecoverySetting();
  if (split && !JobRunning() && !AskToContinueSplit(job)) return;
  // Refused, with its status, while a job runs.
  host_->StartNewThread(std::move(job));
}

bool TMainDialog::AskToContinueSplit(engine::TSplitJob& job) {
  // Found from the records alone: the job checks the volumes' data before
  // it keeps one, so the question names the volume it goes on from at the
  // latest. On removable media nothing is asked (the earlier disks have left
  // the drive).
  const std::optional<std::int64_t> next = program::StoppedSplitAt(*fs_, job);
  if (!next) return true;
  const QString name =
      QFile::decodeName(QByteArray::fromStdString(platform::FileNamePart(job.InputPath)));
  const QString text =
      QCoreApplication::translate(
          "TMainDialog",
          "The destination holds the volumes of an earlier split of \"%1\" that stopped before "
          "its end, up to volume %2: continue from volume %3?")
          .arg(name)
          .arg(*next - 1)
          .arg(*next) +
      "\n\n" +
      QCoreApplication::translate(
          "TMainDialog",
          "Yes checks those volumes against the file first, keeps them up to the first that no "
          "longer matches it, and goes on from there.") +
      " " +
      (job.SecureMode ? QCoreApplication::translate("TMainDialog",
                                                    "No starts the split over, which Secure mode "
                                                    "refuses while these volumes are there.")
                      : QCoreApplication::translate("TMainDialog",
                                                    "No starts the split over and replaces them."));
  switch (prompt_->Show(this, TBoxKind::YesNo,
                        QCoreApplication::translate("TMainDialog", "Confirm"), text)) {
    case engine::TAnswer::Ok:
      job.ResumeAt = engine::kResumeFind;
      return true;
    case engine::TAnswer::No:
      return true;
    case engine::TAnswer::Cancel:
    case engine::TAnswer::Skip:  // not a button of this box
      break;
  }
  return false;
}

}  // namespace corvelle::ui
