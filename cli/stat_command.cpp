#include "cli/stat_command.h"

#include <ctime>
#include <iostream>

#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "cli/input_check.h"
#include "cli/json_text.h"
#include "cli/options.h"
#include "engine/volume_format.h"
#include "inspect/header_reader.h"
#include "inspect/stat_command.h"
#include "inspect/stat_texts.h"
#include "platform/files.h"
#include "program/output_name.h"
#include "program/status_codes.h"

namespace corvelle::cli {

std::string PrintableText(std::string_view text) {
  std::string printable(text);
  for (char& c : printable)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
  return printable;
}

void PrintStatJson(std::ostream& out, const inspect::TStatInfo& info,
                   std::optional<std::time_t> written) {
  const bool single = info.splitType == inspect::kSingleFileType;
  // A count is a number; a record without one (the multi-file method) gives null.
  const auto count = engine::ParseRecordNumber(info.volumeCount);
  out << "{\"name\":" << JsonQuoted(info.fileName) << ",\"size\":" << info.size << ",\"type\":\""
      << MethodWord(single ? engine::TMethod::SingleFile : engine::TMethod::MultiFile)
      << "\",\"volume\":" << info.volumeNumber
      << ",\"count\":" << (count ? std::to_string(*count) : "null") << ",\"timeStamp\":";
  std::tm local{};
  char text[40];
  if (written && ::localtime_r(&*written, &local) &&
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local)) {
    // ISO 8601 wants the offset as +hh:mm.
    std::string stamp(text);
    if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");
    out << JsonQuoted(stamp);
  } else {
    out << "null";
  }
  out << "}\n";
}

int RunStatCommand(const TStatOptions& options) {
  const std::string& volume = options.volume;

  // The main window's tests and reading, and its status texts.
  const std::string path = program::AbsolutePath(volume);
  // What the system says of a file that cannot be read, before the window's
  // tests, which call a directory or an unreadable file missing.
  if (!volume.empty()) {
    if (const auto unreadable = UnreadableVolume(volume, path)) {
      WriteError(*unreadable);
      return kExitFailed;
    }
  }
  inspect::TStatInfo info;
  try {
    inspect::TestStatInput(path);
    info = inspect::ReadStat(path);
  } catch (const std::exception& error) {
    const unsigned status = program::StatusCodeFor(error);
    if (status == 0) throw;
    // Named as the user named it, so that a loop over many volumes says which one failed.
    WriteError(volume.empty() ? program::StatusText(status)
                              : Quoted(volume) + ": " + program::StatusText(status));
    return kExitFailed;
  }

  if (options.json) {
    PrintStatJson(std::cout, info, platform::SystemFileSystem().LastWriteTime(path));
    return kExitCompleted;
  }
  std::cout << "File Name: " << PrintableText(info.fileName) << '\n'
            << "File Size: " << inspect::SizeText(info.size, inspect::SystemLocale()) << '\n'
            << "Split Type: " << info.splitType << '\n'
            << "Volume: " << PrintableText(inspect::VolumeText(info.volumeNumber, info.volumeCount))
            << '\n'
            << "Time Stamp: " << info.timeStamp << '\n';
  return kExitCompleted;
}

}  // namespace corvelle::cli
