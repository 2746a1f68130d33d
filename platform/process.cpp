/*
 * Asks the kernel for the program's own path and sets how the process treats one signal.
 */
#include "platform/process.h"

#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/paths.h"

namespace corvelle::platform {

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  // readlink adds no terminating NUL, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string ExecutableDirectory() { return DirectoryPrefix(ExecutablePath()); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace corvelle::platform
