#include "cli/stat_command.h"

#include <iostream>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "program/output_name.h"
#include "inspect/stat_command.h"
#include "inspect/stat_texts.h"
#include "program/status_codes.h"

namespace corvelle::cli {

std::string PrintableText(std::string_view text) {
  std::string printable(text);
  for (char& c : printable)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
  return printable;
}

int RunStatCommand(std::span<const std::string> args) {
  std::string volume;
  bool given = false;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::cout << "usage: corvelle-cli " << kStatUsage;
      return kExitCompleted;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.starts_with("-") && arg.size() > 1) {
      throw EUsage("unknown option \"" + arg + "\"");
    } else if (given) {
      throw EUsage("one VOLUME only");
    } else {
      volume = arg;
      given = true;
    }
  }
  if (!given) throw EUsage("VOLUME is missing");

  // The main window's tests and reading, and its status texts.
  const std::string path = program::AbsolutePath(volume);
  unsigned status = inspect::TestStatInput(path);
  inspect::TStatReading reading;
  if (status == 0) {
    reading = inspect::ReadStat(path);
    status = reading.status;
  }
  if (status != 0 || !reading.info) {
    std::cerr << program::StatusText(status) << '\n';
    return kExitFailed;
  }

  const inspect::TStatInfo& info = *reading.info;
  std::cout << "File Name: " << PrintableText(info.fileName) << '\n'
            << "File Size: " << inspect::SizeText(info.size, inspect::SystemLocale()) << '\n'
            << "Split Type: " << info.splitType << '\n'
            << "Volume: " << PrintableText(inspect::VolumeText(info.volumeNumber, info.volumeCount))
            << '\n'
            << "Time Stamp: " << info.timeStamp << '\n';
  return kExitCompleted;
}

}  // namespace corvelle::cli
