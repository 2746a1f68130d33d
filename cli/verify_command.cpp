/*
 * Checks one volume set and reports whether it could be restored, as text, as one JSON object or
 * through the exit status alone. RunVerifyCommand makes the path absolute, has program::VerifySet
 * do the checking, and hands the resulting check and optional recovery scan to one of the two
 * printers. Both printers and the exit status put the same pair to VerdictOf, which is what keeps
 * them in agreement. A volume that could not be read as one reaches the JSON printer as a null
 * check, and the small word functions turn engine states into the words that are printed.
 */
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
#include "program/set_verdict.h"

namespace corvelle::cli {
namespace {

using engine::TSetCheck;
using program::TRestoreVerdict;
using program::VerdictOf;

// The moment a packed age stands for; nullopt when it is no valid moment.
std::optional<std::time_t> AgeMoment(std::int64_t age) {
  // The range test has to come before the cast: a wider value would be cut to its low 32 bits and
  // could pass for another moment, as 4294967297 would become 1. Negative values are let through
  // because a packed DOS date from 2044 on sets the top bit.
  if (age < INT32_MIN || age > INT32_MAX) return std::nullopt;
  return platform::FromDosDateTime(static_cast<std::int32_t>(age));
}

// The age as local time, with its offset as ISO 8601 gives it; "" when the
// packed value is no valid moment.
std::string AgeText(std::int64_t age) {
  const auto moment = AgeMoment(age);
  if (!moment) return {};
  std::tm local{};
  if (::localtime_r(&*moment, &local) == nullptr) return {};
  char text[40];
  // strftime returns 0 and leaves the buffer unspecified when the text does not fit, so the buffer
  // is used only after a nonzero result. The usual text takes 25 characters and its terminator,
  // well within 40.
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) ? text : "";
}

// The text and the JSON report both print these words, so rewording one for people also changes
// what scripts read. The switch has no default, which lets a compiler warn when a new state is not
// handled; the return after it only serves values outside the enumeration.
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

// The JSON report prints a word for every volume, "not checked" included, while the text report
// drops the checksum part for NotChecked.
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

// Used by the JSON report alone; the text report words the list's state through ChecksumSummary.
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
  // Absence is handled first because the later answers all name the list. Whether the data was
  // read is mentioned only here, since without a list no hash comparison can show it.
  if (check.listStatus == engine::TListStatus::Absent)
    return check.dataRead ? "not checked (no checksum list beside the volumes; every volume read)"
                          : "not checked (no checksum list beside the volumes)";
  // Unreadable and Damaged both end here, so hashesChecked is consulted only for a list that could
  // be used.
  if (check.listStatus != engine::TListStatus::Ok)
    return "not checked (" + check.listName + " is unusable)";
  return (check.hashesChecked ? "checked against " : "partly checked against ") + check.listName;
}

const char* ShardWord(engine::TShardState state) {
  switch (state) {
    case engine::TShardState::Good:
      return "ok";
    case engine::TShardState::Missing:
      return "missing";
    case engine::TShardState::Damaged:
      return "damaged";
    case engine::TShardState::Foreign:
      return "foreign";
  }
  return "";
}

const char* VerdictWord(TRestoreVerdict verdict) {
  switch (verdict) {
    case TRestoreVerdict::AsIs:
      return "as-is";
    case TRestoreVerdict::ByRebuilding:
      return "by-rebuilding";
    case TRestoreVerdict::Lost:
      return "lost";
  }
  return "";
}

// Only exactly 1 takes the singular: 0 gives "0 groups", 1 gives "1 group".
std::string Plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The recovery part of the text report.
void PrintRecoveryText(std::ostream& out, const engine::TRecoveryScan& scan) {
  const auto show = [](std::string_view text) { return TerminalText(text); };
  const engine::TRecoveryLayout& layout = scan.record.layout;
  out << "Recovery volumes: " << layout.RecoveryVolumes() << " (Reed-Solomon, "
      << Plural(layout.groups, "group", "groups") << ")\n";
  // Labels count from 1, so the entry at index 0 is printed as R1, matching the "number" the JSON
  // report gives it.
  for (std::size_t j = 0; j < scan.recovery.size(); ++j) {
    const engine::TShardStatus& r = scan.recovery[j];
    out << "  R" << j + 1 << "  " << show(platform::FileNamePart(r.path)) << "  "
        << ShardWord(r.state);
    if (!r.reason.empty()) out << " (" << show(r.reason) << ')';
    out << '\n';
  }
  out << "Survives: " << show(engine::SurvivalText(layout)) << '\n';
  // Good data volumes are passed over here; only those that need rebuilding, or prevent it, get a
  // line.
  for (const engine::TShardStatus& d : scan.data)
    if (d.state != engine::TShardState::Good)
      out << "Lost: " << show(platform::FileNamePart(d.path)) << "  " << ShardWord(d.state)
          << (d.reason.empty() ? "" : " (" + show(d.reason) + ")") << '\n';
  for (const std::string& note : scan.ignored) out << "Ignored: " << show(note) << '\n';
}

}  // namespace

void PrintSetCheckText(std::ostream& out, const std::string& picked, const TSetCheck& check,
                       const engine::TRecoveryScan* recovery) {
  // Names, reasons and messages that come from the set or the engine pass through TerminalText
  // before they are printed; a new line showing such text needs the same treatment.
  const auto show = [](std::string_view text) { return TerminalText(text); };
  out << "Set of " << show(platform::FileNamePart(picked)) << '\n'
      << "Source: " << show(check.sourceName) << ", " << check.sourceSize << " bytes\n"
      << "Age: " << check.age;
  // The packed number is printed in any case, and the readable time is added only when the number
  // stands for a valid moment.
  if (const std::string age = AgeText(check.age); !age.empty()) out << " (" << age << ')';
  out << "\nMethod: " << MethodWord(check.method) << '\n';
  if (check.plannedCount) out << "Volumes planned: " << *check.plannedCount << '\n';
  out << "Volumes found:\n";
  for (const engine::TSeenVolume& v : check.volumes) {
    out << "  " << v.number << "  " << show(v.fileName) << "  " << StateWord(v.state);
    if (!v.reason.empty()) out << " (" << show(v.reason) << ')';
    // A negative length means there is none to report, while 0 is a real length and is printed.
    if (v.dataLength >= 0) out << ", " << v.dataLength << " data bytes";
    if (v.hash != engine::THashState::NotChecked) out << ", checksum " << HashWord(v.hash);
    out << '\n';
  }
  out << "Data: " << check.dataTotal << " of " << check.sourceSize << " bytes"
      << (check.lengthsAddUp ? ", adds up to the source size" : "") << '\n'
      << "Checksums: " << show(ChecksumSummary(check)) << '\n';
  for (const std::string& notice : check.notices) out << "Note: " << show(notice) << '\n';
  for (const std::string& problem : check.problems) out << "Problem: " << show(problem) << '\n';
  if (recovery) PrintRecoveryText(out, *recovery);
  switch (VerdictOf(check, recovery)) {
    case TRestoreVerdict::AsIs:
      out << "The set is complete: a restore would succeed.\n";
      break;
    // This case uses the recovery scan without testing it, so it relies on VerdictOf giving
    // ByRebuilding only when a scan was passed. With 2 volumes lost, 2 needed and 3 good it prints
    // "rebuilding 2 volumes with 2 of its 3 good recovery volumes."
    case TRestoreVerdict::ByRebuilding:
      out << "The set is incomplete or damaged, but can be rebuilt: a restore would succeed, "
             "rebuilding "
          << Plural(recovery->DataLost(), "volume", "volumes") << " with "
          << recovery->RecoveryNeeded() << " of its " << recovery->RecoveryGood()
          << " good recovery volumes.\n";
      break;
    case TRestoreVerdict::Lost:
      out << "The set is incomplete or damaged: a restore would not succeed.";
      if (recovery) out << ' ' << engine::RecoveryCountText(*recovery) << ": too few to rebuild.";
      out << '\n';
      break;
  }
}

// The object is written piece by piece, each piece bringing its own leading comma and closing
// brackets, so moving or dropping one can break the syntax. The `problems` argument is used only
// when `check` is null; otherwise the check's own list is printed.
void PrintSetCheckJson(std::ostream& out, const std::string& picked, const TSetCheck* check,
                       const std::vector<std::string>& problems,
                       const engine::TRecoveryScan* recovery) {
  const auto strings = [&](const std::vector<std::string>& texts) {
    out << '[';
    for (std::size_t i = 0; i < texts.size(); ++i) out << (i ? "," : "") << JsonQuoted(texts[i]);
    out << ']';
  };
  // Gives null rather than false when there is no check. The argument is evaluated before the
  // call, so callers still have to write `check &&` ahead of any member they read.
  const auto flag = [&](bool value) { return check ? (value ? "true" : "false") : "null"; };
  // Without a check "restorable" is a plain false while "restore" is null, so a script testing
  // only the first never takes an unread volume for a good one.
  out << "{\"version\":" << kJsonVersion << ",\"volume\":" << JsonQuoted(picked)
      << ",\"restorable\":"
      << (check && VerdictOf(*check, recovery) != TRestoreVerdict::Lost ? "true" : "false")
      << ",\"restore\":"
      << (check ? "\"" + std::string(VerdictWord(VerdictOf(*check, recovery))) + "\""
                : std::string("null"));
  // The age as recorded (a packed DOS date-time) and as the moment it stands for.
  out << ",\"source\":{\"name\":" << (check ? JsonQuoted(check->sourceName) : "null")
      << ",\"size\":" << JsonNumber(check ? std::optional(check->sourceSize) : std::nullopt)
      << ",\"ageDosDateTime\":" << JsonNumber(check ? std::optional(check->age) : std::nullopt)
      << ",\"age\":" << JsonTime(check ? AgeMoment(check->age) : std::nullopt) << '}';
  out << ",\"method\":"
      << (check ? "\"" + std::string(MethodWord(check->method)) + "\"" : std::string("null"))
      << ",\"plannedCount\":" << JsonNumber(check ? check->plannedCount : std::nullopt)
      << ",\"volumes\":[";
  // Testing `check` in the loop condition leaves the array empty, not null, when there is no
  // check.
  for (std::size_t i = 0; check && i < check->volumes.size(); ++i) {
    const engine::TSeenVolume& v = check->volumes[i];
    out << (i ? "," : "") << "{\"number\":" << v.number << ",\"file\":" << JsonQuoted(v.fileName)
        << ",\"state\":\"" << StateWord(v.state)
        << "\",\"reason\":" << (v.reason.empty() ? "null" : JsonQuoted(v.reason))
        << ",\"dataLength\":"
        << JsonNumber(v.dataLength >= 0 ? std::optional(v.dataLength) : std::nullopt)
        << ",\"checksum\":\"" << HashWord(v.hash) << "\"}";
  }
  out << "],\"missing\":[";
  for (std::size_t i = 0; check && i < check->missing.size(); ++i)
    out << (i ? "," : "") << "{\"first\":" << check->missing[i].first
        << ",\"last\":" << JsonNumber(check->missing[i].last) << '}';
  out << "],\"dataTotal\":" << JsonNumber(check ? std::optional(check->dataTotal) : std::nullopt)
      << ",\"lengthsAddUp\":" << flag(check && check->lengthsAddUp) << ",\"checksumList\":";
  // The list's file and kind are null both without a check and with an absent list; "status" tells
  // the two apart, being null in the first case and "absent" in the second.
  const bool listed = check && check->listStatus != engine::TListStatus::Absent;
  out << "{\"file\":" << (listed ? JsonQuoted(check->listName) : "null") << ",\"kind\":"
      << (listed && check->listKind != engine::TChecksumKind::None
              ? JsonQuoted(engine::ChecksumKindText(check->listKind))
              : std::string("null"))
      << ",\"status\":"
      << (check ? "\"" + std::string(ListStatusWord(check->listStatus)) + "\""
                : std::string("null"))
      << '}';
  out << ",\"checksumsChecked\":" << flag(check && check->hashesChecked)
      << ",\"dataRead\":" << flag(check && check->dataRead) << ",\"problems\":";
  strings(check ? check->problems : problems);
  out << ",\"notices\":";
  strings(check ? check->notices : std::vector<std::string>());
  out << ",\"recovery\":";
  // This early end closes only the outer object; the full path below closes the recovery object as
  // well, hence its two braces.
  if (!recovery) {
    out << "null}\n";
    return;
  }
  const engine::TRecoveryLayout& layout = recovery->record.layout;
  // Numbers come from the position in the whole list, counted before the filter: if only the third
  // data volume is bad, the single entry has number 3. The comma therefore depends on `first`, as
  // the index is already 2 when that entry is written.
  const auto shards = [&](const std::vector<engine::TShardStatus>& list, bool all) {
    out << '[';
    bool first = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!all && list[i].state == engine::TShardState::Good) continue;
      out << (first ? "" : ",") << "{\"number\":" << i + 1
          << ",\"file\":" << JsonQuoted(platform::FileNamePart(list[i].path)) << ",\"state\":\""
          << ShardWord(list[i].state)
          << "\",\"reason\":" << (list[i].reason.empty() ? "null" : JsonQuoted(list[i].reason))
          << '}';
      first = false;
    }
    out << ']';
  };
  out << "{\"count\":" << layout.RecoveryVolumes() << ",\"groups\":" << layout.groups
      << ",\"perGroup\":" << layout.perGroup << ",\"survives\":" << layout.perGroup
      << ",\"survival\":" << JsonQuoted(engine::SurvivalText(layout)) << ",\"volumes\":";
  // Recovery volumes are listed whatever their state, data volumes only when they are not good.
  shards(recovery->recovery, true);
  out << ",\"lost\":";
  shards(recovery->data, false);
  out << ",\"lostCount\":" << recovery->DataLost()
      << ",\"recoveryNeeded\":" << recovery->RecoveryNeeded()
      << ",\"recoveryFound\":" << recovery->RecoveryGood() << ",\"ignored\":";
  strings(recovery->ignored);
  out << "}}\n";
}

int RunVerifyCommand(const TVerifyOptions& verify) {
  const std::string& volume = verify.volume;
  if (volume.empty()) throw EUsage("VOLUME is missing");
  engine::TSetCheckOptions options;
  options.readData = verify.readData;
  // --status wins over --json, which also keeps badInput from printing anything on standard
  // output.
  const bool json = verify.json && !verify.status;

  // A VOLUME that cannot be read is bad input (exit status 2), named on
  // stderr; --json still prints the report's shape with the reason.
  const auto badInput = [&](const std::string& message) {
    // The report is printed here, but the exception is only returned, so each caller must throw
    // the result to stop the command.
    if (json) PrintSetCheckJson(std::cout, volume, nullptr, {message});
    return EBadInput(message);
  };
  const std::string path = program::AbsolutePath(volume);
  platform::FileSystem& fs = platform::SystemFileSystem();
  if (const auto unreadable = UnreadableVolume(volume, path)) throw badInput(*unreadable);
  engine::TScanOptions scanOptions;
  scanOptions.control.threads = engine::PassThreadsFor(fs);
  program::TVerifiedSet set = program::VerifySet(fs, path, options, scanOptions);
  // A reference into `set`, not a copy, so the code below reports whatever the set holds after
  // StandInFromRecord has been given it.
  const TSetCheck& check = set.check;
  std::string failure;
  switch (check.status) {
    case engine::TSetCheckStatus::Ok:
      break;
    // This case throws and counts as bad input, whereas the next two only note a failure, because
    // a recovery record may still describe the set.
    case engine::TSetCheckStatus::NoSuchVolume:
      throw badInput(WithReason("cannot open " + Quoted(volume) + " for reading", ENOENT));
    case engine::TSetCheckStatus::NotSplitFile:
      failure = platform::FileNamePart(path) + ": not a volume (no valid volume record)";
      break;
    case engine::TSetCheckStatus::Unreadable:
      failure = platform::FileNamePart(path) + ": cannot be read";
      break;
  }
  // With no recovery data nothing more can be said about the set, so the failure is the whole
  // report and the exit status is kExitFailed, not the one for bad input.
  if (!failure.empty() && !set.recovery) {
    if (verify.status) return kExitFailed;
    if (json)
      PrintSetCheckJson(std::cout, path, nullptr, {failure});
    else
      std::cout << "Problem: " << TerminalText(failure) << '\n';
    return kExitFailed;
  }
  // No data volume to read: what the recovery record says stands for them.
  if (!failure.empty()) program::StandInFromRecord(set, failure);
  const engine::TRecoveryScan* scan = set.Recovery();
  if (verify.status)
    return VerdictOf(check, scan) != TRestoreVerdict::Lost ? kExitCompleted : kExitFailed;
  if (json)
    PrintSetCheckJson(std::cout, path, &check, {}, scan);
  else
    PrintSetCheckText(std::cout, path, check, scan);
  // A set that needs rebuilding still ends with kExitCompleted; only Lost fails, by the same test
  // that --status uses above.
  return VerdictOf(check, scan) != TRestoreVerdict::Lost ? kExitCompleted : kExitFailed;
}

}  // namespace corvelle::cli
