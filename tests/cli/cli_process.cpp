/*
 * Binds a child's three standard streams to files in a temporary folder, polls the child until it
 * ends or two minutes pass, then reads the files into the result. With files in place of pipes the
 * child can write any amount while nobody reads. The folder lives until the result is filled.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/temp_dir.h"

namespace corvelle::test {

CliResult RunCli(const std::vector<std::string>& args, const std::string& input,
                 const std::filesystem::path& workingDirectory,
                 const std::function<void(int pid)>& meanwhile) {
  TempDir io;
  WriteFile(io.File("in"), input);
  const std::string outPath = io.File("out");
  const std::string errPath = io.File("err");
  const std::string program = CORVELLE_CLI_PATH;

  // Everything the child needs is made before fork: it only redirects and execs.
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Close-on-exec drops these descriptors in the program; the copies dup2 makes on 0, 1 and 2 stay
  // open.
  const int in = ::open(io.File("in").c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string cwd = workingDirectory.string();

  CliResult result;
  const pid_t child = ::fork();
  if (child == 0) {
    // _exit skips the exit handlers and stream buffers copied from the test process.
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  if (child < 0) return result;
  // Runs before the time limit starts. The child is not yet waited for, so its process id stays
  // valid even if it has already ended.
  if (meanwhile) meanwhile(child);

  // A run that loops forever is a failure, not a hung test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After a SIGKILL for the time limit, status stays -1 and signal is 9.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

}  // namespace corvelle::test
