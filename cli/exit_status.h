#pragma once
// The program's exit statuses (a job's: program/job_outcome.h), and text fit
// for a terminal.
#include <string>
#include <string_view>

#include "program/job_outcome.h"

namespace corvelle::cli {

using program::kExitCompleted;
using program::kExitFailed;
using program::kExitStopped;
using program::kExitUsage;

// Message texts break lines with "\n\r"; a terminal wants "\n". Any other
// control character (C0, DEL, C1 as a byte or in UTF-8) is shown as "?".
std::string TerminalText(std::string_view text);

}  // namespace corvelle::cli
