/*
 * Turns the arguments into either a TCommandLine to run or a TParseEnd with text and an exit
 * status. CLI11 only sorts the words into the strings and flags of TRawOptions. JobOptionsFrom and
 * SinglePath then check values and combinations, throwing EUsage, which ParseCommandLine turns
 * into a usage message. The kCommands table drives the name lookup, the registration with CLI11
 * and the help texts, so these agree on the commands.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <memory>
#include <optional>
#include <vector>

#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "cli/repair_command.h"
#include "cli/size_text.h"
#include "cli/split_restore_command.h"
#include "cli/stat_command.h"
#include "cli/verify_command.h"
#include "engine/recovery/recovery_format.h"
#include "platform/translation.h"
#include "program/title.h"

namespace corvelle::cli {
namespace {

struct TCommandInfo {
  TCommandKind kind;
  std::string_view name;
  std::string_view usage;  // its lines of --help, without the program name
};

// The order here is the order in the program's help. A new kind also needs a case in the switches
// of AddCommand and ParseCommandLine; without one its options are not registered and its part of
// TCommandLine stays at the defaults.
constexpr TCommandInfo kCommands[] = {
    {TCommandKind::Split, "split", kSplitUsage},
    {TCommandKind::Restore, "restore", kRestoreUsage},
    {TCommandKind::Stat, "stat", kStatUsage},
    {TCommandKind::Verify, "verify", kVerifyUsage},
    {TCommandKind::Repair, "repair", kRepairUsage},
};

// Null means no such command. A found pointer refers to the constant table, so it can be kept for
// as long as the program runs.
const TCommandInfo* CommandNamed(std::string_view name) {
  for (const TCommandInfo& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

// The help texts are the program's own, for the program and for each command.
class THelpFormatter final : public CLI::FormatterBase {
 public:
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    // Only a subcommand has a parent; the top-level app has none and gets the program's help.
    if (const TCommandInfo* command = app->get_parent() ? CommandNamed(app->get_name()) : nullptr)
      return "usage: corvelle-cli " + platform::Translate(std::string(command->usage));
    return ProgramHelp();
  }
};

// A single-file volume must hold more than one block, so its smallest count
// is 2; a multi-file volume holds one block at the least, whatever the count.
// The largest count is the largest whose volume size fits 64 bits.
std::int64_t ParseBlocks(const std::string& value, bool singleFile) {
  const std::int64_t smallest = singleFile ? 2 : 1;
  std::int64_t blocks = 0;
  // from_chars stops at the first character that is no digit, so the end is compared too: "12k"
  // reads as 12 but ends at the "k" and is refused. A leading space or "+" fails at once, a number
  // beyond 64 bits sets the error, and "-5" parses but falls below the smallest count.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), blocks);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      blocks < smallest || blocks > engine::kLargestCustomBlocks)
    throw EUsage(
        "--blocks needs a whole number from " + std::to_string(smallest) + " to " +
        std::to_string(engine::kLargestCustomBlocks) +
        (singleFile ? " (a single-file volume holds more than one block of 8192 bytes)" : "") +
        ", not \"" + value + "\"");
  return blocks;
}

// Shared by the two places that find a size too large, the parsing of the value and the conversion
// to blocks, so both give the same message.
std::string SizeTooLarge(const std::string& size) {
  return "--size " + size + " is too large; the largest is " +
         std::to_string(engine::kLargestVolumeBytes) + " bytes";
}

// What CLI11 fills in; checked and turned into the options afterwards, so
// that every message names the option and the value it could not take.
struct TRawOptions {
  // An optional without a value means the option was not given, which differs from an empty value:
  // --name "" is present and gets refused.
  std::vector<std::string> paths;
  std::optional<std::string> method, mode, size, blocks, checksum, recovery;
  std::optional<std::string> name, resumeAt;
  bool yes = false, quiet = false, json = false, data = false, resume = false, keepTime = false;
};

// Binds the options to the fields of `raw` by reference, so `raw` must stay in place until the
// parse is over. All subcommands write into the same object, and an option that is not registered
// for a command is an error there.
CLI::App* AddCommand(CLI::App& app, const TCommandInfo& command, TRawOptions& raw) {
  CLI::App* sub = app.add_subcommand(std::string(command.name));
  // Every path, before, between or after the options; "--" ends the options.
  sub->add_option("paths", raw.paths);
  switch (command.kind) {
    case TCommandKind::Split:
      sub->add_option("-s,--size", raw.size);
      sub->add_option("-b,--blocks", raw.blocks);
      sub->add_option("--checksum", raw.checksum);
      sub->add_option("--name", raw.name);
      sub->add_flag("--resume", raw.resume);
      sub->add_option("--resume-at", raw.resumeAt);
      sub->add_option("--recovery", raw.recovery);
      // A split also takes the options of a restore; the test in the next case keeps --keep-time
      // for the restore alone.
      [[fallthrough]];
    case TCommandKind::Restore:
      if (command.kind == TCommandKind::Restore) sub->add_flag("--keep-time", raw.keepTime);
      sub->add_option("-m,--method", raw.method);
      sub->add_option("--mode", raw.mode);
      sub->add_flag("-y,--yes", raw.yes);
      sub->add_flag("-q,--quiet", raw.quiet);
      break;
    case TCommandKind::Verify:
      sub->add_flag("--data", raw.data);
      // Three spellings set the one flag. The case then falls through to pick up --json, which
      // stat and verify share.
      sub->add_flag("--status,-q,--quiet", raw.quiet);
      [[fallthrough]];
    case TCommandKind::Stat:
      sub->add_flag("--json", raw.json);
      break;
    case TCommandKind::Repair:
      sub->add_flag("-q,--quiet", raw.quiet);
      break;
  }
  return sub;
}

// --name, --resume and --resume-at of a split.
void ResumeOptionsFrom(const TRawOptions& raw, TJobOptions& options) {
  // The name must stay a plain entry in one directory: a slash, "." or ".." would point elsewhere,
  // so each is refused together with the empty name.
  if (raw.name) {
    if (raw.name->empty() || raw.name->find('/') != std::string::npos || *raw.name == "." ||
        *raw.name == "..")
      throw EUsage("--name is a file name without a directory, not \"" + *raw.name + "\"");
    options.recordName = raw.name;
  }
  if (raw.resume && raw.resumeAt) throw EUsage("--resume and --resume-at exclude each other");
  options.resume = raw.resume;
  if (!raw.resumeAt) return;
  std::int64_t volume = 0;
  const std::string& value = *raw.resumeAt;
  // As in ParseBlocks, the whole text has to be consumed: "3x" is refused, and so is 0, since
  // volumes count from 1 here.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), volume);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || volume < 1)
    throw EUsage("--resume-at needs a volume number from 1, not \"" + value + "\"");
  options.resumeAt = volume;
}

// Checks what both commands share first, then returns early for a restore, so that everything
// after that return concerns a split only. The first problem found throws EUsage, and the caller
// gets no half-filled options.
TJobOptions JobOptionsFrom(const TRawOptions& raw, bool split) {
  TJobOptions options;
  if (raw.paths.size() != 2)
    throw EUsage(split ? "split needs SOURCE and OUTPUT" : "restore needs VOLUME and DESTDIR");
  options.input = raw.paths[0];
  options.output = raw.paths[1];
  if (raw.method) {
    options.method = MethodOfWord(*raw.method);
    if (!options.method) throw EUsage("--method is single or multi, not \"" + *raw.method + "\"");
  }
  if (raw.mode) {
    if (*raw.mode != "secure" && *raw.mode != "overwrite")
      throw EUsage("--mode is secure or overwrite, not \"" + *raw.mode + "\"");
    // Reached only for one of the two accepted words; without --mode the field keeps its default.
    options.secureMode = *raw.mode == "secure";
  }
  options.yes = raw.yes;
  options.quiet = raw.quiet;
  options.keepTime = raw.keepTime;
  if (!split) return options;
  ResumeOptionsFrom(raw, options);

  if (raw.checksum) {
    const auto kind = engine::ChecksumKindFor(*raw.checksum);
    if (!kind) throw EUsage("--checksum is xxh128, sha256 or none, not \"" + *raw.checksum + "\"");
    options.checksum = *kind;
  }
  if (raw.recovery) {
    const auto amount = engine::ParseRecoveryAmount(*raw.recovery);
    if (!amount)
      throw EUsage(
          "--recovery is a count of recovery volumes from 0 to 10000 or a percentage "
          "of the data volumes such as 10%, not \"" +
          *raw.recovery + "\"");
    options.recovery = *amount;
  }
  // The block arithmetic below needs a method even when none was given, so it assumes single-file.
  // options.method itself stays unset, which lets later code still tell that the user made no
  // choice.
  const engine::TMethod method = options.method.value_or(engine::TMethod::SingleFile);
  std::optional<TSizeValue> size;
  if (raw.size) {
    size = ParseSizeValue(*raw.size);
    if (!size)
      throw EUsage("--size is automatic, 720k, 1.4m, custom or a byte count such as 100M, not \"" +
                   *raw.size + "\"");
    if (size->tooLarge) throw EUsage(SizeTooLarge(*raw.size));
    options.size = size->preset;
  }
  // True for the word "custom" alone. A size that carries a byte count is not custom in this
  // sense: its block count is worked out below, so --blocks beside it is refused as a
  // contradiction.
  const bool custom = size && size->preset == engine::TSizePreset::Custom && !size->bytes;
  if (custom && !raw.blocks) throw EUsage("--size custom needs --blocks N");
  if (raw.blocks && !custom) throw EUsage("--blocks applies only with --size custom");
  if (raw.blocks)
    options.customBlocks = ParseBlocks(*raw.blocks, method == engine::TMethod::SingleFile);
  if (size && size->bytes) {
    const auto blocks = engine::CustomBlocksForVolumeBytes(*size->bytes, method);
    if (!blocks) {
      // A missing block count has two causes, told apart by the smallest volume size: from that
      // size up the request was too large, below it there is no room for the blocks and the
      // record.
      if (*size->bytes >= engine::kSmallestVolumeBytes) throw EUsage(SizeTooLarge(*raw.size));
      throw EUsage("--size " + *raw.size +
                   " leaves room for less than two blocks of 8192 bytes and a record; "
                   "the smallest size is " +
                   std::to_string(engine::kSmallestVolumeBytes));
    }
    // Both values are kept: the block count derived from the size, and the byte count the user
    // asked for.
    options.customBlocks = *blocks;
    options.volumeBytes = size->bytes;
  }
  return options;
}

// stat, verify and repair go through here, so a missing or a second path gives the same message
// for each.
std::string SinglePath(const TRawOptions& raw) {
  if (raw.paths.empty()) throw EUsage("VOLUME is missing");
  if (raw.paths.size() > 1) throw EUsage("one VOLUME only");
  return raw.paths[0];
}

// CLI11's wording where a shell user's tools say it plainly: an option at
// the end of the line without its value ("--size: 1 required TEXT missing"),
// a value given to a flag ("yes was given a disallowed flag override").
std::string PlainParseMessage(const CLI::ParseError& e) {
  // Matching is on the library's exact wording, and a text that matches neither pattern is passed
  // on unchanged. The first example above becomes "--size needs a value", the second "--yes takes
  // no value".
  const std::string text = e.what();
  const std::string name = e.get_name();
  const auto colon = text.find(": ");
  if (name == "ArgumentMismatch" && colon != std::string::npos &&
      text.ends_with(" required TEXT missing"))
    return text.substr(0, colon) + " needs a value";
  const std::string flag = " was given a disallowed flag override";
  if (text.ends_with(flag))
    return "--" + text.substr(0, text.size() - flag.size()) + " takes no value";
  return text;
}

// An empty command stands for the program as a whole, used when the error came before a command
// was recognized.
TParseEnd UsageError(std::string_view command, const std::string& message) {
  return {kExitUsage, "", WithUsageHint(message, command)};
}

}  // namespace

std::string ProgramHelp() {
  std::string text = std::string(program::kProgramTitle) + ": " +
                     platform::Translate(
                         "cuts a file into a numbered set of volume files\n"
                         "and joins such a set back.") +
                     "\n\n"
                     "usage: corvelle-cli COMMAND ARGUMENTS...\n"
                     "       corvelle-cli COMMAND --help\n"
                     "       corvelle-cli --help | --version\n\n";
  for (const TCommandInfo& command : kCommands)
    text += "  " + platform::Translate(std::string(command.usage)) + '\n';
  text += platform::Translate(
      "Options may stand before, between or after the file names; \"--\" ends them,\n"
      "so that a file name that begins with \"-\" can follow.\n"
      "Questions are asked on the terminal (answer o or y for OK, c or n for Cancel,\n"
      "s where a restore offers to skip a missing disk); without one they are\n"
      "answered Cancel. --yes answers them OK, but Cancel when one comes back before\n"
      "anything was copied.\n\n"
      "Exit status: 0 completed, 1 failed, 2 bad arguments or input, 3 stopped before\n"
      "completing (Cancel, the job's own error message, or SIGINT, SIGTERM or SIGHUP,\n"
      "which stop the job at its next block; a second SIGINT ends at once).\n");
  return text;
}

std::string VersionText() {
  return std::string("corvelle-cli (") + program::kProductName + ") " + program::kProductVersion +
         "\n"
         "Copyright (C) 2026 The Corvelle developers.\n"
         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// The first word is checked before CLI11 sees it, and the empty check must come first because the
// next tests read args[0].
std::variant<TCommandLine, TParseEnd> ParseCommandLine(std::span<const std::string> args) {
  if (args.empty())
    return TParseEnd{kExitUsage, "",
                     WithUsageHint("missing command (split, restore, stat or verify)", "")};
  // A first word that is neither a command nor one of the program's options.
  if (!args[0].starts_with("-") && !CommandNamed(args[0]))
    return TParseEnd{kExitUsage, "", WithUsageHint("unknown command " + Quoted(args[0]), "")};
  // Options may mix with the file names but not precede the command: "--quiet split a b" ends
  // here, and only the help and version options may stand first.
  if (args[0].starts_with("-") && args[0] != "-h" && args[0] != "--help" && args[0] != "--version")
    return UsageError("", "The following argument was not expected: " + args[0]);

  CLI::App app("", "corvelle-cli");
  app.formatter(std::make_shared<THelpFormatter>());
  app.set_version_flag("--version", VersionText());
  app.require_subcommand(1);
  // A repeated option takes its last value; a flag takes no value.
  app.option_defaults()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->disable_flag_override();

  // AddCommand ties CLI11 to this object, which is read only after the parse has succeeded.
  TRawOptions raw;
  std::vector<std::pair<CLI::App*, const TCommandInfo*>> subs;
  for (const TCommandInfo& command : kCommands)
    subs.emplace_back(AddCommand(app, command, raw), &command);

  const TCommandInfo* chosen = nullptr;
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    app.parse(reversed);
    for (const auto& [sub, command] : subs)
      if (sub->parsed()) chosen = command;
  } catch (const CLI::ParseError& e) {
    // The parse may fail after a subcommand was recognized; finding it again here lets the hint
    // point to that command's help.
    for (const auto& [sub, command] : subs)
      if (sub->parsed()) chosen = command;
    const std::string name = e.get_name();
    // CLI11 reports help and version requests as exceptions too, so they are separated from real
    // errors here and end with status 0. app.help() passes on to the subcommand when one was
    // parsed.
    if (name == "CallForHelp" || name == "CallForAllHelp") return TParseEnd{0, app.help(), ""};
    if (name == "CallForVersion") return TParseEnd{0, VersionText(), ""};
    return UsageError(chosen ? chosen->name : std::string_view(), PlainParseMessage(e));
  }

  try {
    TCommandLine line;
    // require_subcommand(1) makes a parse without a command throw, so `chosen` is set by now.
    line.command = chosen->kind;
    switch (chosen->kind) {
      case TCommandKind::Split:
      case TCommandKind::Restore:
        // Only the member that belongs to the command is filled; the others keep their defaults
        // and mean nothing to the caller.
        line.job = JobOptionsFrom(raw, chosen->kind == TCommandKind::Split);
        break;
      case TCommandKind::Stat:
        line.stat = {SinglePath(raw), raw.json};
        break;
      case TCommandKind::Verify:
        line.verify = {SinglePath(raw), raw.data, raw.json, raw.quiet};
        break;
      case TCommandKind::Repair:
        line.repair = {SinglePath(raw), raw.quiet};
        break;
    }
    return line;
  } catch (const EUsage& e) {
    return UsageError(chosen->name, e.what());
  }
}

}  // namespace corvelle::cli
