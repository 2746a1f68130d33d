#include "program/job_outcome.h"

#include "program/result_texts.h"
#include "program/status_codes.h"

namespace corvelle::program {
namespace {

// What a job the user stopped kept.
std::string StoppedWords(const engine::TSplitJob& job, std::int64_t volumesClosed,
                         const TNameShown& name) {
  const auto shown = [&](const std::string& path) { return name ? name(path) : path; };
  if (job.Operation != engine::kSplitRequested)
    return "stopped: nothing was restored to " + shown(job.DestDirectory);
  const std::string set = shown(job.OutputPath);
  if (volumesClosed <= 0) return "stopped: no volume of " + set + " is complete";
  if (volumesClosed == 1) return "stopped: volume 1 of " + set + " is complete";
  return "stopped: volumes 1 to " + std::to_string(volumesClosed) + " of " + set + " are complete";
}

// What a completed restore says of its checksums.
std::string ChecksumWords(const std::string& list, bool checked) {
  if (list.empty()) return "No checksum list beside the volumes: checksums not checked.";
  if (!checked)
    return "Checksums checked against " + list +
           " for the volumes read after it was found; those read before were not checked.";
  return "Checksums checked against " + list + ".";
}

// What a restore that rebuilt volumes from the recovery volumes says of them.
std::string RebuiltWords(const std::vector<std::string>& names) {
  std::string text = "Rebuilt from the recovery volumes: ";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  return text + ".";
}

}  // namespace

TOutcomeWords OutcomeWords(const engine::TSplitJob& job, const engine::TJobOutcome& outcome,
                           const TNameShown& name) {
  TOutcomeWords words;
  switch (outcome.End) {
    case engine::TJobEnd::Finished:
      words.status = kStatusFinished;
      words.closingWords.push_back(StatusText(kStatusFinished));
      if (job.Operation == engine::kRestoreRequested)
        words.closingWords.push_back(ChecksumWords(outcome.ChecksumList, outcome.ChecksumsChecked));
      if (!outcome.RebuiltVolumes.empty())
        words.closingWords.push_back(RebuiltWords(outcome.RebuiltVolumes));
      break;
    case engine::TJobEnd::Stopped:
      words.status = kStatusStopped;
      words.exitStatus = kExitStopped;
      words.closingWords.push_back(outcome.Stopped ? StoppedWords(job, outcome.VolumesClosed, name)
                                                   : StatusText(kStatusStopped) + ".");
      break;
    case engine::TJobEnd::FailedShown:
      // The job's own message said what went wrong; the status says it did
      // not finish.
      words.status = kStatusInterrupted;
      words.exitStatus = kExitFailed;
      break;
    case engine::TJobEnd::Failed:
      words.status = kStatusInterrupted;
      words.exitStatus = kExitFailed;
      words.errorBox = ResultBoxText(outcome.ResultCode);
      // A code without a box (a file that is not a volume) has a status text
      // of its own for the terminal.
      words.closingWords.push_back(
          words.errorBox ? words.errorBox
                         : StatusText(outcome.ResultCode == engine::kResultNotSplitFile
                                          ? kStatusNotSplitArchive
                                          : kStatusInterrupted));
      break;
  }
  // A set that had too few recovery volumes says how many it lacked.
  if (outcome.End != engine::TJobEnd::Finished && !outcome.RecoveryNote.empty())
    words.closingWords.push_back(outcome.RecoveryNote);
  return words;
}

}  // namespace corvelle::program
