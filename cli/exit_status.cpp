#include "cli/exit_status.h"

#include "engine/job.h"

namespace corvelle::cli {

int ExitStatusFor(std::int32_t jobState, std::int32_t resultCode) {
  if (resultCode != engine::kResultNone) return kExitFailed;
  return jobState == engine::kJobComplete ? kExitCompleted : kExitStopped;
}

std::optional<std::string> CompletionMessageFor(std::int32_t resultCode) {
  switch (resultCode) {
    case engine::kResultNone:
      return std::nullopt;
    case engine::kResultSplitExists:
      return "A file with the input name pattern already exists, and\n\rthe operating mode is "
             "secure. Split canceled.";
    case engine::kResultSplitFailed:
      return "An unhandled system error occured split canceled.";
    case engine::kResultRestoreExists:
      return "A file with the output name pattern already exists, and\n\rthe operating mode is "
             "secure. Restore canceled.";
    case engine::kResultRestoreFailed:
      return "An unhandled system error occured restore canceled.";
    case engine::kResultNotSplitFile:
      // The main window shows no box here, only its status text.
      return "Selected file is not a split archive";
    default:
      return "Interrupted by an error";
  }
}

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A name taken from a volume's record may carry control characters; they
    // must not reach the terminal as commands.
    out.push_back(c == '\n' || (c >= 0x20 && c != 0x7f) ? text[i] : '?');
    if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
  }
  return out;
}

}  // namespace corvelle::cli
