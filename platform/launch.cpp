#include "platform/launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_descriptor.h"
#include "platform/registry.h"

extern char** environ;

namespace corvelle::platform {
namespace {

// What a fixed command prints on its standard output; "" when it cannot run.
std::string OutputOf(const char* const argv[]) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  FileDescriptor readEnd(pipeEnds[0]);
  FileDescriptor writeEnd(pipeEnds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int failed =
      posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  writeEnd.Reset();
  std::string output;
  if (failed == 0) {
    // Read to the end, keeping only the start: a child left writing into a
    // full pipe would never exit and the wait below would never return.
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(readEnd.Get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (output.size() < sizeof buffer) output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output.clear();
  }
  return output;
}

bool DesktopHasBrowser() {
  const char* browser = std::getenv("BROWSER");
  if (browser && *browser) return true;
  const char* const query[] = {"xdg-mime", "query", "default", "x-scheme-handler/http", nullptr};
  return OutputOf(query).find_first_not_of(" \t\r\n") != std::string::npos;
}

// How long an opener may take to say that it found no program: xdg-open
// fails within a fraction of a second, while on a desktop without a
// launcher service it runs the program it found in the foreground.
constexpr auto kOpenerVerdictWait = std::chrono::milliseconds(1500);

}  // namespace

bool OpenWithDesktop(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                     fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  const char* const argv[] = {"xdg-open", path.c_str(), nullptr};
  pid_t child = 0;
  const int failed =
      posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + kOpenerVerdictWait;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still running: the program it started is open. Reap it when it ends.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool BrowserRegistered(bool askDesktop) {
  return OpenKey(Hive::ClassesRoot, "http\\shell\\open\\command").has_value() ||
         (askDesktop && DesktopHasBrowser());
}

}  // namespace corvelle::platform
