#pragma once
// One subcommand of corvelle-cli.
#include <span>
#include <string>
#include <string_view>

namespace corvelle::cli {

struct TCommand {
  std::string_view name;
  std::string_view usage;  // its lines of --help, without the program name
  // Takes the arguments after the command's name; returns the exit status.
  // May throw EUsage (exit status 2).
  int (*run)(std::span<const std::string> args);
};

}  // namespace corvelle::cli
