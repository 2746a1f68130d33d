#pragma once
// How a job's outcome becomes the program's exit status and last words.
#include <cstdint>
#include <string>
#include <string_view>

namespace corvelle::cli {

inline constexpr int kExitCompleted = 0;  // the job completed
inline constexpr int kExitFailed = 1;     // the job failed (a result code)
inline constexpr int kExitUsage = 2;      // bad arguments or input; nothing ran
inline constexpr int kExitStopped = 3;    // stopped before completing: a Cancel, or the
                                          // operation's own error message

int ExitStatusFor(std::int32_t jobState, std::int32_t resultCode);

// Message texts break lines with "\n\r"; a terminal wants "\n". Any other
// control character is shown as "?".
std::string TerminalText(std::string_view text);

}  // namespace corvelle::cli
