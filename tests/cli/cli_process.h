#pragma once
// Runs the built corvelle-cli as a script would: stdin, stdout and stderr
// are files, never a terminal.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corvelle::test {

struct CliResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
  bool timedOut = false;  // killed after the time limit, which only a hang reaches
  int signal = 0;         // the signal that ended it, 0 when it exited
};

// `meanwhile`, when given, runs with the child's process id once it started
// (to send it a signal, for instance).
CliResult RunCli(const std::vector<std::string>& args, const std::string& input = "",
                 const std::filesystem::path& workingDirectory = {},
                 const std::function<void(int pid)>& meanwhile = {});

}  // namespace corvelle::test
