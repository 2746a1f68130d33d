#include "cli/input_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/error_line.h"
#include "platform/file_descriptor.h"

namespace corvelle::cli {

int PathError(const std::string& path, bool wantDirectory) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (wantDirectory) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return 0;
}

std::optional<std::string> UnreadableVolume(const std::string& shown, const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return WithReason("cannot open " + Quoted(shown) + " for reading", errno);
  if (S_ISDIR(info.st_mode)) return WithReason("cannot read " + Quoted(shown), EISDIR);
  // A volume is read from its end, which a pipe does not have.
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
    return WithReason("cannot read " + Quoted(shown), ESPIPE);
  // Opened without blocking, so that a FIFO without a writer cannot hang the
  // test; the reader opens it again.
  const platform::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return WithReason("cannot open " + Quoted(shown) + " for reading", errno);
  return std::nullopt;
}

}  // namespace corvelle::cli
