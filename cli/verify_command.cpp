#include "cli/verify_command.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <iostream>

#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "cli/input_check.h"
#include "cli/json_text.h"
#include "cli/options.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "program/output_name.h"

namespace corvelle::cli {
namespace {

using engine::TSetCheck;

// The age as local time, "" when the packed value is no valid moment.
std::string AgeText(std::int64_t age) {
  if (age < INT32_MIN || age > INT32_MAX) return {};
  const auto moment = platform::FromDosDateTime(static_cast<std::int32_t>(age));
  if (!moment) return {};
  std::tm local{};
  if (::localtime_r(&*moment, &local) == nullptr) return {};
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) ? text : "";
}

const char* StateWord(engine::TSeenState state) {
  switch (state) {
    case engine::TSeenState::Present:
      return "present";
    case engine::TSeenState::Foreign:
      return "foreign";
    case engine::TSeenState::Extra:
      return "extra";
  }
  return "";
}

const char* HashWord(engine::THashState hash) {
  switch (hash) {
    case engine::THashState::NotChecked:
      return "not checked";
    case engine::THashState::Match:
      return "ok";
    case engine::THashState::Mismatch:
      return "mismatch";
    case engine::THashState::Unlisted:
      return "not listed";
    case engine::THashState::Unreadable:
      return "unreadable";
  }
  return "";
}

const char* ListStatusWord(engine::TListStatus status) {
  switch (status) {
    case engine::TListStatus::Absent:
      return "absent";
    case engine::TListStatus::Ok:
      return "ok";
    case engine::TListStatus::Unreadable:
      return "unreadable";
    case engine::TListStatus::Damaged:
      return "damaged";
  }
  return "";
}

std::string ChecksumSummary(const TSetCheck& check) {
  if (check.listStatus == engine::TListStatus::Absent)
    return check.dataRead ? "not checked (no checksum list beside the volumes; every volume read)"
                          : "not checked (no checksum list beside the volumes)";
  if (check.listStatus != engine::TListStatus::Ok)
    return "not checked (" + check.listName + " is unusable)";
  return (check.hashesChecked ? "checked against " : "partly checked against ") + check.listName;
}

}  // namespace

void PrintSetCheckText(std::ostream& out, const std::string& picked, const TSetCheck& check) {
  const auto show = [](std::string_view text) { return TerminalText(text); };
  out << "Set of " << show(platform::FileNamePart(picked)) << '\n'
      << "Source: " << show(check.sourceName) << ", " << check.sourceSize << " bytes\n"
      << "Age: " << check.age;
  if (const std::string age = AgeText(check.age); !age.empty()) out << " (" << age << ')';
  out << "\nMethod: " << MethodWord(check.method) << '\n';
  if (check.plannedCount) out << "Volumes planned: " << *check.plannedCount << '\n';
  out << "Volumes found:\n";
  for (const engine::TSeenVolume& v : check.volumes) {
    out << "  " << v.number << "  " << show(v.fileName) << "  " << StateWord(v.state);
    if (!v.reason.empty()) out << " (" << show(v.reason) << ')';
    if (v.dataLength >= 0) out << ", " << v.dataLength << " data bytes";
    if (v.hash != engine::THashState::NotChecked) out << ", checksum " << HashWord(v.hash);
    out << '\n';
  }
  out << "Data: " << check.dataTotal << " of " << check.sourceSize << " bytes"
      << (check.lengthsAddUp ? ", adds up to the source size" : "") << '\n'
      << "Checksums: " << show(ChecksumSummary(check)) << '\n';
  for (const std::string& notice : check.notices) out << "Note: " << show(notice) << '\n';
  for (const std::string& problem : check.problems) out << "Problem: " << show(problem) << '\n';
  if (check.Restorable())
    out << "The set is complete: a restore would succeed.\n";
  else
    out << "The set is incomplete or damaged: a restore would not succeed.\n";
}

void PrintSetCheckJson(std::ostream& out, const std::string& picked, const TSetCheck& check) {
  const auto strings = [&](const std::vector<std::string>& texts) {
    out << '[';
    for (std::size_t i = 0; i < texts.size(); ++i) out << (i ? "," : "") << JsonQuoted(texts[i]);
    out << ']';
  };
  out << "{\"volume\":" << JsonQuoted(picked)
      << ",\"restorable\":" << (check.Restorable() ? "true" : "false")
      << ",\"source\":{\"name\":" << JsonQuoted(check.sourceName)
      << ",\"size\":" << check.sourceSize << ",\"age\":" << check.age << ",\"ageText\":";
  if (const std::string age = AgeText(check.age); !age.empty())
    out << JsonQuoted(age);
  else
    out << "null";
  out << "},\"method\":\"" << MethodWord(check.method) << "\",\"plannedCount\":";
  if (check.plannedCount)
    out << *check.plannedCount;
  else
    out << "null";
  out << ",\"volumes\":[";
  for (std::size_t i = 0; i < check.volumes.size(); ++i) {
    const engine::TSeenVolume& v = check.volumes[i];
    out << (i ? "," : "") << "{\"number\":" << v.number << ",\"file\":" << JsonQuoted(v.fileName)
        << ",\"state\":\"" << StateWord(v.state)
        << "\",\"reason\":" << (v.reason.empty() ? "null" : JsonQuoted(v.reason))
        << ",\"dataLength\":";
    if (v.dataLength >= 0)
      out << v.dataLength;
    else
      out << "null";
    out << ",\"checksum\":\"" << HashWord(v.hash) << "\"}";
  }
  out << "],\"missing\":[";
  for (std::size_t i = 0; i < check.missing.size(); ++i) {
    out << (i ? "," : "") << "{\"first\":" << check.missing[i].first << ",\"last\":";
    if (check.missing[i].last)
      out << *check.missing[i].last;
    else
      out << "null";
    out << '}';
  }
  out << "],\"dataTotal\":" << check.dataTotal
      << ",\"lengthsAddUp\":" << (check.lengthsAddUp ? "true" : "false") << ",\"checksumList\":";
  if (check.listStatus == engine::TListStatus::Absent)
    out << "null";
  else
    out << "{\"file\":" << JsonQuoted(check.listName) << ",\"kind\":"
        << (check.listKind == engine::TChecksumKind::None
                ? std::string("null")
                : JsonQuoted(engine::ChecksumKindText(check.listKind)))
        << ",\"status\":\"" << ListStatusWord(check.listStatus) << "\"}";
  out << ",\"checksumsChecked\":" << (check.hashesChecked ? "true" : "false")
      << ",\"dataRead\":" << (check.dataRead ? "true" : "false") << ",\"problems\":";
  strings(check.problems);
  out << ",\"notices\":";
  strings(check.notices);
  out << "}\n";
}

int RunVerifyCommand(const TVerifyOptions& verify) {
  const std::string& volume = verify.volume;
  if (volume.empty()) throw EUsage("VOLUME is missing");
  engine::TSetCheckOptions options;
  options.readData = verify.readData;
  const bool json = verify.json;

  const std::string path = program::AbsolutePath(volume);
  platform::FileSystem& fs = platform::SystemFileSystem();
  if (const auto unreadable = UnreadableVolume(volume, path)) throw EBadInput(*unreadable);
  const TSetCheck check = engine::CheckVolumeSet(fs, path, options);
  std::string failure;
  switch (check.status) {
    case engine::TSetCheckStatus::Ok:
      break;
    case engine::TSetCheckStatus::NoSuchVolume:
      throw EBadInput(WithReason("cannot open " + Quoted(volume) + " for reading", ENOENT));
    case engine::TSetCheckStatus::NotSplitFile:
      failure = platform::FileNamePart(path) + ": not a volume (no valid volume record)";
      break;
    case engine::TSetCheckStatus::Unreadable:
      failure = platform::FileNamePart(path) + ": cannot be read";
      break;
  }
  if (!failure.empty()) {
    if (json)
      std::cout << "{\"volume\":" << JsonQuoted(path) << ",\"restorable\":false,\"problems\":["
                << JsonQuoted(failure) << "]}\n";
    else
      std::cout << "Problem: " << TerminalText(failure) << '\n';
    return kExitFailed;
  }
  if (json)
    PrintSetCheckJson(std::cout, path, check);
  else
    PrintSetCheckText(std::cout, path, check);
  return check.Restorable() ? kExitCompleted : kExitFailed;
}

}  // namespace corvelle::cli
