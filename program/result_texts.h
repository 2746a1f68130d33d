#pragma once
// What each result code of a finished job says to the user, the same in the
// window and on the terminal.
#include <cstdint>

namespace corvelle::program {

// The error box the main window shows for a result code; nullptr for a code
// that gets none (no error, a volume that is not one, an unknown code).
const char* ResultBoxText(std::int32_t resultCode);

}  // namespace corvelle::program
