// corvelle-cli: split, restore, stat and verify from a terminal or a script.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/split_restore_command.h"
#include "cli/stat_command.h"
#include "program/title.h"
#include "cli/verify_command.h"

namespace {

using corvelle::cli::TCommand;

// One line per subcommand.
const TCommand kCommands[] = {
    {"split", corvelle::cli::kSplitUsage, corvelle::cli::RunSplitCommand},
    {"restore", corvelle::cli::kRestoreUsage, corvelle::cli::RunRestoreCommand},
    {"stat", corvelle::cli::kStatUsage, corvelle::cli::RunStatCommand},
    {"verify", corvelle::cli::kVerifyUsage, corvelle::cli::RunVerifyCommand},
};

void PrintHelp(std::ostream& out) {
  out << corvelle::program::kProgramTitle << ": cuts a file into a numbered set of volume files and joins such a set back.\n\n"
      << "usage: corvelle-cli COMMAND ARGUMENTS...\n"
      << "       corvelle-cli --help | --version\n\n";
  for (const TCommand& command : kCommands) out << "  " << command.usage << '\n';
  out << "Questions are asked on the terminal; without one they are answered Cancel.\n"
      << "--yes answers them OK, but Cancel when one comes back before anything was copied.\n\n"
      << "Exit status: 0 completed, 1 failed, 2 bad arguments or input, 3 stopped before\n"
      << "completing (Cancel, the job's own error message, or SIGINT, SIGTERM or SIGHUP,\n"
      << "which stop the job at its next block; a second SIGINT ends at once).\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintHelp(std::cerr);
    return corvelle::cli::kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    PrintHelp(std::cout);
    return corvelle::cli::kExitCompleted;
  }
  if (args[0] == "--version") {
    std::cout << corvelle::program::kProgramTitle << '\n';
    return corvelle::cli::kExitCompleted;
  }
  for (const TCommand& command : kCommands) {
    if (args[0] != command.name) continue;
    try {
      return command.run(std::span(args).subspan(1));
    } catch (const corvelle::cli::EUsage& e) {
      std::cerr << "corvelle-cli " << command.name << ": " << e.what() << '\n';
      if (!dynamic_cast<const corvelle::cli::EBadInput*>(&e))
        std::cerr << "Try corvelle-cli " << command.name << " --help\n";
      return corvelle::cli::kExitUsage;
    } catch (const std::exception& e) {
      std::cerr << "corvelle-cli " << command.name << ": " << e.what() << '\n';
      return corvelle::cli::kExitFailed;
    }
  }
  std::cerr << "corvelle-cli: unknown command \"" << args[0] << "\"; try corvelle-cli --help\n";
  return corvelle::cli::kExitUsage;
}
