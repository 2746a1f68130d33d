// main() of corvelle-cli (app/main.cpp is the window program's): split,
// restore, stat and verify from a terminal or a script.
#include <exception>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/repair_command.h"
#include "cli/split_restore_command.h"
#include "cli/standard_output.h"
#include "cli/stat_command.h"
#include "cli/verify_command.h"
#include "platform/process.h"
#include "platform/translation.h"

namespace {

using namespace corvelle::cli;

// The word goes into the usage hint. A value outside the enumeration gives an empty word, with
// which WithUsageHint points to the program's own help.
const char* NameOf(TCommandKind command) {
  switch (command) {
    case TCommandKind::Split:
      return "split";
    case TCommandKind::Restore:
      return "restore";
    case TCommandKind::Stat:
      return "stat";
    case TCommandKind::Verify:
      return "verify";
    case TCommandKind::Repair:
      return "repair";
  }
  return "";
}

// Split and restore share line.job; the other commands each read their own member. The result is
// the exit status, unless the command throws, which main turns into one.
int Run(const TCommandLine& line) {
  switch (line.command) {
    case TCommandKind::Split:
      return RunSplitCommand(line.job);
    case TCommandKind::Restore:
      return RunRestoreCommand(line.job);
    case TCommandKind::Stat:
      return RunStatCommand(line.stat);
    case TCommandKind::Verify:
      return RunVerifyCommand(line.verify);
    case TCommandKind::Repair:
      return RunRepairCommand(line.repair);
  }
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the parsing, because even a parse error goes through WriteError, which looks up
  // translations.
  corvelle::platform::StartTranslations();
  corvelle::platform::IgnoreFileSizeSignal();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = ParseCommandLine(args);
  // The parse result holds either an end, with its texts and status ready, or a command line to
  // run, so the std::get below cannot fail.
  if (const auto* end = std::get_if<TParseEnd>(&parsed)) {
    std::cout << end->out;
    if (!end->err.empty()) WriteError(end->err);
    return FinishStandardOutput(end->status);
  }
  const TCommandLine& line = std::get<TCommandLine>(parsed);
  // EBadInput derives from EUsage and has to be caught before it; otherwise a missing file would
  // be reported with the hint to read the help.
  try {
    return FinishStandardOutput(Run(line));
  } catch (const EBadInput& e) {
    WriteError(e.what());
    return kExitUsage;
  } catch (const EUsage& e) {
    WriteError(WithUsageHint(e.what(), NameOf(line.command)));
    return kExitUsage;
  } catch (const std::exception& e) {
    WriteError(e.what());
    return kExitFailed;
  }
}
