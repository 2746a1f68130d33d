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
  // One value a line: line breaks are shown as "?" too.
  for (char& c : printable)
    if (c == '\n' || c == '\r') c = '?';
  return TerminalText(printable);
}

namespace {

// "single" or "multi" for a data volume, "recovery" for a recovery volume.
std::string TypeWord(const inspect::TStatInfo& info) {
  if (info.splitType.starts_with(inspect::kRecoveryTypePrefix)) return "recovery";
  return MethodWord(info.splitType == inspect::kSingleFileType ? engine::TMethod::SingleFile
                                                               : engine::TMethod::MultiFile);
}

}  // namespace

void PrintStatJson(std::ostream& out, const std::string& volume, const inspect::TStatInfo* info,
                   std::optional<std::time_t> written, const std::string& error) {
  // A count is a number; a record without one (the multi-file method) gives null.
  const auto count = info ? engine::ParseRecordNumber(info->volumeCount) : std::nullopt;
  // The time as the text form shows it: the DOS form's two-second steps.
  if (written) *written -= *written % 2;
  const auto text = [](const std::optional<std::string>& value) {
    return value ? JsonQuoted(*value) : std::string("null");
  };
  out << "{\"version\":" << kJsonVersion << ",\"file\":" << JsonQuoted(volume)
      << ",\"name\":" << text(info ? std::optional(info->fileName) : std::nullopt)
      << ",\"size\":" << JsonNumber(info ? std::optional(info->size) : std::nullopt)
      << ",\"type\":" << text(info ? std::optional<std::string>(TypeWord(*info)) : std::nullopt)
      << ",\"volume\":" << JsonNumber(info ? std::optional(info->volumeNumber) : std::nullopt)
      << ",\"count\":" << JsonNumber(count)
      << ",\"timeStamp\":" << JsonTime(info ? written : std::nullopt)
      << ",\"error\":" << (error.empty() ? "null" : JsonQuoted(error)) << "}\n";
}

int RunStatCommand(const TStatOptions& options) {
  const std::string& volume = options.volume;

  // The main window's tests and reading, and its status texts.
  const std::string path = program::AbsolutePath(volume);
  // What the system says of a file that cannot be read, before the window's
  // tests, which call a directory or an unreadable file missing.
  if (!volume.empty()) {
    if (const auto unreadable = UnreadableVolume(volume, path)) {
      if (options.json) PrintStatJson(std::cout, volume, nullptr, std::nullopt, *unreadable);
      WriteError(*unreadable);
      return kExitFailed;
    }
  }
  inspect::TStatInfo info;
  try {
    inspect::TestStatInput(path);
    info = inspect::ReadStat(path);
  } catch (const std::exception& error) {
    // A window status text where the window has one, else the reader's own
    // words; named as the user named it, so that a loop over many volumes
    // says which one failed.
    const unsigned status = program::StatusCodeFor(error);
    const std::string reason = status != 0 ? program::StatusText(status) : error.what();
    const std::string message = volume.empty() ? reason : Quoted(volume) + ": " + reason;
    if (options.json) PrintStatJson(std::cout, volume, nullptr, std::nullopt, message);
    WriteError(message);
    return kExitFailed;
  }

  if (options.json) {
    PrintStatJson(std::cout, volume, &info, platform::SystemFileSystem().LastWriteTime(path), "");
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
