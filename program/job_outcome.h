#pragma once
// What a job's outcome is called, the same in both programs: the window's
// status text and error box, the terminal program's closing words and exit
// status.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job.h"

namespace corvelle::program {

// Exit statuses of corvelle-cli.
inline constexpr int kExitCompleted = 0;  // the job (or the check) completed
inline constexpr int kExitFailed = 1;     // the job failed
inline constexpr int kExitUsage = 2;      // bad arguments or input; nothing ran
inline constexpr int kExitStopped = 3;    // the user stopped it, or answered Cancel

struct TOutcomeWords {
  // The status code the window shows (status_codes.h).
  unsigned status = 0;
  // The error box the window shows before it; nullptr for none, also when
  // the job showed its error itself.
  const char* errorBox = nullptr;
  int exitStatus = kExitCompleted;
  // corvelle-cli's last lines, as the messages' texts stand ("\n\r" breaks
  // included): on standard output for a finished job (none with --quiet),
  // on standard error otherwise.
  std::vector<std::string> closingWords;
};

// `name` shows a file's path in the closing words, as the terminal program
// quotes it; the path as it stands without it.
using TNameShown = std::function<std::string(std::string_view path)>;
TOutcomeWords OutcomeWords(const engine::TSplitJob& job, const engine::TJobOutcome& outcome,
                           const TNameShown& name = {});

}  // namespace corvelle::program
