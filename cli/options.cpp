/*
 * Parses the arguments of split and restore into one TJobOptions and throws EUsage at the first
 * thing wrong. ParseJobOptions walks the arguments once, gathering paths and options in any order,
 * and then checks what depends on more than one of them: the number of paths, and --blocks against
 * --size and --method. The helpers above it turn single words into values.
 */
#include "cli/options.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/volume_format.h"

namespace corvelle::cli {
namespace {

// The match is exact and case counts; nullopt leaves the wording of the error to the caller.
std::optional<engine::TMethod> MethodFor(std::string_view value) {
  if (value == "single") return engine::TMethod::SingleFile;
  if (value == "multi") return engine::TMethod::MultiFile;
  return std::nullopt;
}

std::optional<engine::TSizePreset> SizePresetFor(std::string_view value) {
  if (value == "automatic") return engine::TSizePreset::Automatic;
  if (value == "720k") return engine::TSizePreset::Size720;
  if (value == "1.4m") return engine::TSizePreset::Size14;
  if (value == "custom") return engine::TSizePreset::Custom;
  return std::nullopt;
}

// A single-file volume must hold more than one block, so its smallest count
// is 2; a multi-file volume holds one block at the least, whatever the count.
// The largest count is the largest whose volume size fits 64 bits.
std::int64_t ParseBlocks(std::string_view value, bool singleFile) {
  const std::int64_t smallest = singleFile ? 2 : 1;
  // With blocks of 8192 bytes this is 1125899906842623.
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / engine::kBlockSize;
  std::int64_t blocks = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), blocks);
  // from_chars stops at the first character that does not fit, so "12k" is caught by the test of
  // `end`. A number too large for 64 bits sets `error`, and "-3" parses but is below the smallest
  // count.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || blocks < smallest ||
      blocks > kLargest)
    throw EUsage("--blocks needs a whole number from " + std::to_string(smallest) + " to " +
                 std::to_string(kLargest) +
                 (singleFile ? " (a single-file volume holds more than one block of 8192 bytes)" : "") +
                 ", not \"" + std::string(value) + "\"");
  return blocks;
}

}  // namespace

// An option given twice keeps its last value. `kind` decides which options are known: --size and
// --blocks are unknown ones for restore.
TJobOptions ParseJobOptions(TCommandKind kind, std::span<const std::string> args) {
  const bool split = kind == TCommandKind::Split;
  TJobOptions options;
  std::vector<std::string> paths;
  bool sizeGiven = false;
  std::optional<std::string> blocksText;  // checked once the method is known
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      // A lone "-" counts as a path, while "-x" is refused. After "--" even "-x" is a path.
      if (!optionsEnded && arg.starts_with("-") && arg.size() > 1)
        throw EUsage("unknown option " + arg);
      paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Split at the first "=", so a value may itself contain one. "--method=" gives an empty value,
    // which is not the same as none.
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    // Each option calls either flag or value, so that "--yes=1" is refused instead of losing its
    // value unnoticed.
    const auto flag = [&] {
      if (inlineValue) throw EUsage(name + " takes no value");
    };
    const auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw EUsage(name + " needs a value");
      // Moves the loop's index on, so that the value is not read again as an argument. The next
      // argument is taken whatever it looks like: "--method --yes" fails with "--yes" as the
      // method.
      return args[++i];
    };

    if (name == "--help") {
      flag();
      options.help = true;
    } else if (name == "--yes") {
      flag();
      options.yes = true;
    } else if (name == "--method") {
      const std::string v = value();
      const auto method = MethodFor(v);
      if (!method) throw EUsage("--method is single or multi, not \"" + v + "\"");
      options.method = *method;
    } else if (name == "--mode") {
      const std::string v = value();
      if (v == "secure")
        options.secureMode = true;
      else if (v == "overwrite")
        options.secureMode = false;
      else
        throw EUsage("--mode is secure or overwrite, not \"" + v + "\"");
    } else if (split && name == "--size") {
      const std::string v = value();
      const auto size = SizePresetFor(v);
      if (!size) throw EUsage("--size is automatic, 720k, 1.4m or custom, not \"" + v + "\"");
      options.size = *size;
      sizeGiven = true;
    } else if (split && name == "--blocks") {
      // Kept as text because --method may still follow: with "--blocks 1 --method single" the
      // count is too small, with "--method multi" it is not.
      blocksText = value();
    } else {
      throw EUsage("unknown option " + name + (split ? "" : " for restore"));
    }
  }
  // Help needs no paths, so it returns before they are counted. A bad option anywhere on the line
  // has already thrown by now.
  if (options.help) return options;

  if (paths.size() != 2)
    throw EUsage(split ? "split needs SOURCE and OUTPUT" : "restore needs VOLUME and DESTDIR");
  options.input = paths[0];
  options.output = paths[1];
  const bool custom = sizeGiven && options.size == engine::TSizePreset::Custom;
  if (custom && !blocksText) throw EUsage("--size custom needs --blocks N");
  if (blocksText && !custom) throw EUsage("--blocks applies only with --size custom");
  if (blocksText)
    options.customBlocks = ParseBlocks(*blocksText, options.method == engine::TMethod::SingleFile);
  return options;
}

}  // namespace corvelle::cli
