#include "cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/error_line.h"
#include "cli/exit_status.h"

namespace corvelle::cli {

int FinishStandardOutput(int status) {
  // A write that failed earlier left its reason in errno, unless a later
  // call changed it; the flush below tells the reason of its own failure.
  const int earlier = errno;
  const bool failedBefore = !std::cout || std::ferror(stdout);
  errno = 0;
  std::cout.flush();
  int error = 0;
  if (std::fflush(stdout) != 0 || !std::cout || std::ferror(stdout))
    error = errno != 0 ? errno : failedBefore && earlier != 0 ? earlier : EIO;
  // A descriptor that was closed from the start, with nothing written to it,
  // is no failure (EBADF); a close that reports lost data is.
  if (error == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF) error = errno;
  if (error == 0) return status;
  WriteError(WithReason("write error", error));
  return status == kExitCompleted ? kExitFailed : status;
}

}  // namespace corvelle::cli
