#include "cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/error_line.h"
#include "cli/exit_status.h"

namespace corvelle::cli {

int FinishStandardOutput(int status) {
  errno = 0;
  std::cout.flush();
  int error = 0;
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) error = errno ? errno : EIO;
  // A descriptor that was closed from the start, with nothing written to it,
  // is no failure (EBADF); a close that reports lost data is.
  if (error == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF) error = errno;
  if (error == 0) return status;
  WriteError(WithReason("write error", error));
  return status == kExitCompleted ? kExitFailed : status;
}

}  // namespace corvelle::cli
