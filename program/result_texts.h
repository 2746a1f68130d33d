#pragma once
// What each result code of a finished job says to the user, the same in the
// window and on the terminal.
#include <cstdint>
#include <optional>
#include <string>

namespace corvelle::program {

// The error box the main window shows for a result code; nullptr for a code
// that gets none (no error, a volume that is not one, an unknown code).
const char* ResultBoxText(std::int32_t resultCode);

// The last words of a failed job: the box's text, else the status text the
// window shows for the code; nullopt without an error.
std::optional<std::string> CompletionMessageFor(std::int32_t resultCode);

}  // namespace corvelle::program
