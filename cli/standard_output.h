#pragma once
// Standard output as coreutils' close_stdout treats it: a program whose
// output could not be written has failed, whatever else went well.

namespace corvelle::cli {

// Flushes and closes standard output. When a write or the close failed (a
// full disk, /dev/full, a closed descriptor), writes one error line and
// gives exit status 1 in place of a 0; another status stays.
int FinishStandardOutput(int status);

}  // namespace corvelle::cli
