#pragma once
// corvelle-cli's command line, parsed by CLI11: the command and its options,
// or what to print and the exit status when nothing is to run (--help,
// --version, a bad argument).
#include <span>
#include <string>
#include <variant>

#include "cli/options.h"

namespace corvelle::cli {

enum class TCommandKind { Split, Restore, Stat, Verify, Repair };

struct TCommandLine {
  TCommandKind command = TCommandKind::Split;
  TJobOptions job;        // split, restore
  TStatOptions stat;      // stat
  TVerifyOptions verify;  // verify
  TRepairOptions repair;  // repair
};

// Nothing to run: print `out` to stdout and the message `err`, when there is
// one, to stderr (cli/error_line.h), exit `status`.
struct TParseEnd {
  int status = 0;
  std::string out;
  std::string err;
};

// Parses the arguments after the program's name. Errors name the bad option
// or value and point to the command's --help; their status is 2.
std::variant<TCommandLine, TParseEnd> ParseCommandLine(std::span<const std::string> args);

// The program's --version text, in the GNU form: name, package and version,
// then the copyright and the licence.
std::string VersionText();

// The program's --help text.
std::string ProgramHelp();

}  // namespace corvelle::cli
