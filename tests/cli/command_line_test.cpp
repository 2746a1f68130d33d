// corvelle-cli's command line: option text to the job it asks for, or to the
// message and exit status it is refused with.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/size_text.h"
#include "engine/recovery/recovery_format.h"

namespace corvelle::cli {
namespace {

using Args = std::vector<std::string>;
using engine::TMethod;
using engine::TSizePreset;

constexpr auto Single = TMethod::SingleFile;
constexpr auto Multi = TMethod::MultiFile;

// Flattens either outcome of a parse into one line, so a table row can state a job or a refusal as
// plain text. Parts that can be absent are added only when set; method, size, block count and mode
// are printed for every split and restore, so a row for these pins them down even when it gives no
// such option.
std::string Describe(const std::variant<TCommandLine, TParseEnd>& parsed) {
  // get_if yields null when the variant holds a command line, so the std::get below cannot throw.
  // Both output texts are joined after the status: a refusal shows its message this way and
  // --version shows what it prints, without a word on which stream it went to.
  if (const auto* end = std::get_if<TParseEnd>(&parsed))
    return "status " + std::to_string(end->status) + ": " + end->err + end->out;
  const TCommandLine& l = std::get<TCommandLine>(parsed);
  const TJobOptions& j = l.job;
  // No default label, so a compiler that checks enum switches can point here when a command is
  // added.
  switch (l.command) {
    case TCommandKind::Split:
    case TCommandKind::Restore: {
      std::string text = l.command == TCommandKind::Split ? "split " : "restore ";
      text += "[" + j.input + "] [" + j.output + "] method=";
      // An empty method prints as "record", for split as well as restore. It has to be tested
      // before the dereference, since reading an empty optional is undefined.
      text += !j.method ? "record" : *j.method == Single ? "single" : "multi";
      text += " size=" + std::string(engine::SizeTextOf(j.size)) +
              " blocks=" + std::to_string(j.customBlocks);
      // Set when --size was a byte count. The presets leave it empty: "720k" prints size=720 KB
      // and no bytes, while "1440k" is no preset and prints bytes=1474560.
      if (j.volumeBytes) text += " bytes=" + std::to_string(*j.volumeBytes);
      text += j.secureMode ? " secure" : " overwrite";
      if (j.yes) text += " yes";
      if (j.quiet) text += " quiet";
      // A recovery amount of zero counts as none, so "--recovery 0" gives the same text as leaving
      // the option out.
      if (!j.recovery.None()) text += " recovery=" + engine::RecoveryAmountText(j.recovery);
      return text;
    }
    case TCommandKind::Stat:
      // The parentheses matter: + binds tighter than ?:, so without them the joined string would
      // become the condition.
      return "stat [" + l.stat.volume + "]" + (l.stat.json ? " json" : "");
    case TCommandKind::Verify:
      return "verify [" + l.verify.volume + "]" + (l.verify.readData ? " data" : "") +
             (l.verify.json ? " json" : "");
    case TCommandKind::Repair:
      return "repair [" + l.repair.volume + "]" + (l.repair.quiet ? " quiet" : "");
  }
  // Reached only for a command value outside the cases above; running off the end would be
  // undefined. No expected text starts with "?", so such a value fails its row.
  return "?";
}

// Each row is a full argument list without the program name, so its first element is the command
// or an option of the program itself. The parser only returns values here; no path in the table
// needs to exist.
TEST(CommandLine, OptionTextGivesTheJobOrTheError) {
  struct Case {
    Args args;
    std::string result;  // the job, or the start of the message on stderr
  };
  // The hint names the command whose options were being read, so restore, stat and program-level
  // rows spell out their own. Rows that leave the hint off check just the beginning of the
  // message.
  const std::string tryHelp = "; try 'corvelle-cli split --help'";
  // The upper limit is 2^50 - 1. With blocks of 8192 (2^13) bytes that makes 2^63 - 8192 bytes,
  // which a signed 64-bit number holds; one block more gives 2^63, which it does not. The lower
  // limit depends on the method: 2 here, but 1 with --method multi. As "-b 1 -s custom -m multi"
  // is accepted, the range can be judged only after all options are read.
  const std::string blocks = "--blocks needs a whole number from 2 to 1125899906842623";
  // The byte-count rows follow one sum: take 64 bytes off for the record and count the whole
  // blocks of 8192 in the rest. For 100M that is (104857600 - 64) / 8192, or 12799, the count
  // shown with multi; without it the count is one higher, 12800. Hence 16448 = 2 * 8192 + 64 is
  // the smallest size, and 9223372036854767679 the largest, as one byte more would bring the count
  // to 2^50. M and MiB are powers of 1024, MB of 1000, b is 512; a fraction of a byte is dropped,
  // so 4.7G, 5046586572.8, becomes 5046586572.
  const Case cases[] = {
      // Defaults, and the presets as before.
      {{"split", "src.bin", "out/"},
       "split [src.bin] [out/] method=record size=Automatic blocks=0 secure"},
      {{"split", "a", "b", "--size", "720k"},
       "split [a] [b] method=record size=720 KB blocks=0 secure"},
      {{"split", "a", "b", "--size=1.4m"},
       "split [a] [b] method=record size=1.4 MB blocks=0 secure"},
      {{"split", "--size", "custom", "a", "--blocks=12800", "b"},
       "split [a] [b] method=record size=Custom blocks=12800 secure"},
      {{"split", "a", "b", "-b", "1", "-s", "custom", "-m", "multi"},
       "split [a] [b] method=multi size=Custom blocks=1 secure"},
      // Short options, bundled flags, repeated options (the last counts), "--".
      {{"split", "-yq", "a", "--mode=overwrite", "b", "-m", "single"},
       "split [a] [b] method=single size=Automatic blocks=0 overwrite yes quiet"},
      {{"split", "a", "b", "--mode", "overwrite", "--mode", "secure"},
       "split [a] [b] method=record size=Automatic blocks=0 secure"},
      {{"split", "--", "-a", "--b"},
       "split [-a] [--b] method=record size=Automatic blocks=0 secure"},
      // Byte counts: every volume file, record included, at most that size.
      {{"split", "a", "b", "--size", "100M"},
       "split [a] [b] method=record size=Custom blocks=12800 bytes=104857600 secure"},
      {{"split", "a", "b", "-s", "100M", "-m", "multi"},
       "split [a] [b] method=multi size=Custom blocks=12799 bytes=104857600 secure"},
      {{"split", "a", "b", "-s", "100MB"},
       "split [a] [b] method=record size=Custom blocks=12208 bytes=100000000 secure"},
      {{"split", "a", "b", "-s", "650MiB"},
       "split [a] [b] method=record size=Custom blocks=83200 bytes=681574400 secure"},
      {{"split", "a", "b", "-s", "4.7G"},
       "split [a] [b] method=record size=Custom blocks=616039 bytes=5046586572 secure"},
      {{"split", "a", "b", "-s", "1440k"},
       "split [a] [b] method=record size=Custom blocks=180 bytes=1474560 secure"},
      {{"split", "a", "b", "-s", "16448"},
       "split [a] [b] method=record size=Custom blocks=3 bytes=16448 secure"},
      {{"split", "a", "b", "-s", "16447"},
       "status 2: --size 16447 leaves room for less than two blocks of 8192 "
       "bytes and a record; the smallest size is 16448" +
           tryHelp},
      {{"split", "a", "b", "-s", "10K", "-m", "multi"},
       "status 2: --size 10K leaves room for less than two blocks of 8192 "
       "bytes and a record; the smallest size is 16448" +
           tryHelp},
      {{"split", "a", "b", "-s", "2x"},
       "status 2: --size is automatic, 720k, 1.4m, custom or a byte count such "
       "as 100M, not \"2x\"" +
           tryHelp},
      {{"split", "a", "b", "-s", "1.M"},
       "status 2: --size is automatic, 720k, 1.4m, custom or a byte count such "
       "as 100M, not \"1.M\"" +
           tryHelp},
      {{"split", "a", "b", "-s", "100M", "-b", "5"},
       "status 2: --blocks applies only with --size custom" + tryHelp},
      {{"split", "a", "b", "-s", "20T"},
       "split [a] [b] method=record size=Custom blocks=2684354560 bytes=21990232555520 secure"},
      {{"split", "a", "b", "-s", "9223372036854775807"},
       "status 2: --size 9223372036854775807 is too large; the largest is 9223372036854767679 "
       "bytes" +
           tryHelp},
      {{"split", "a", "b", "-s", "9223372036854767679"},
       "split [a] [b] method=record size=Custom blocks=1125899906842623 "
       "bytes=9223372036854767679 secure"},
      {{"split", "a", "b", "-s", "8E"},
       "status 2: --size 8E is too large; the largest is 9223372036854767679 bytes"},
      {{"split", "a", "b", "-s", "99999999999999999999999"},
       "status 2: --size 99999999999999999999999 is too large; the largest is"},
      // The rest of split -b's units, and blanks around the value.
      {{"split", "a", "b", "-s", "64b"},
       "split [a] [b] method=record size=Custom blocks=4 bytes=32768 secure"},
      {{"split", "a", "b", "-s", "1P"},
       "split [a] [b] method=record size=Custom blocks=137438953472 bytes=1125899906842624 "
       "secure"},
      {{"split", "a", "b", "-s", "1PB", "-m", "multi"},
       "split [a] [b] method=multi size=Custom blocks=122070312499 bytes=1000000000000000 "
       "secure"},
      {{"split", "a", "b", "-s", "1EiB"},
       "split [a] [b] method=record size=Custom blocks=140737488355328 "
       "bytes=1152921504606846976 secure"},
      {{"split", "a", "b", "-s", "2EB", "-m", "multi"},
       "split [a] [b] method=multi size=Custom blocks=244140624999999 "
       "bytes=2000000000000000000 secure"},
      {{"split", "a", "b", "-s", " 100M\t"},
       "split [a] [b] method=record size=Custom blocks=12800 bytes=104857600 secure"},
      {{"split", "a", "b", "-s", "1 M"}, "status 2: --size is automatic"},
      {{"split", "a", "b", "-s", "1e"}, "status 2: --size is automatic"},
      // The old checks, their messages kept.
      {{"split", "a"}, "status 2: split needs SOURCE and OUTPUT" + tryHelp},
      {{"split", "a", "b", "c"}, "status 2: split needs SOURCE and OUTPUT" + tryHelp},
      {{"split", "a", "b", "--size", "custom"},
       "status 2: --size custom needs --blocks N" + tryHelp},
      {{"split", "a", "b", "--blocks", "5"},
       "status 2: --blocks applies only with --size custom" + tryHelp},
      {{"split", "a", "b", "-s", "custom", "-b", "1"}, "status 2: " + blocks},
      {{"split", "a", "b", "-s", "custom", "-b", "-3"}, "status 2: " + blocks},
      {{"split", "a", "b", "-s", "custom", "-b", "1125899906842624"}, "status 2: " + blocks},
      {{"split", "a", "b", "-s", "custom", "-b", "9223372036854775808"}, "status 2: " + blocks},
      // Volumes past 16 TiB, and the largest count whose size fits 64 bits.
      {{"split", "a", "b", "-s", "custom", "-b", "2147483648"},
       "split [a] [b] method=record size=Custom blocks=2147483648 secure"},
      {{"split", "a", "b", "-s", "custom", "-b", "1125899906842623"},
       "split [a] [b] method=record size=Custom blocks=1125899906842623 secure"},
      {{"split", "a", "b", "-m", "multi", "-s", "custom", "-b", "0"},
       "status 2: --blocks needs a whole number from 1 to 1125899906842623"},
      {{"split", "a", "b", "--mode", "fast"},
       "status 2: --mode is secure or overwrite, not \"fast\"" + tryHelp},
      {{"split", "a", "b", "--method", "double"},
       "status 2: --method is single or multi, not \"double\"" + tryHelp},
      // CLI11's own errors name the option.
      {{"split", "a", "b", "--frobnicate"},
       "status 2: The following argument was not expected: --frobnicate" + tryHelp},
      {{"split", "a", "b", "--size"}, "status 2: --size needs a value" + tryHelp},
      {{"split", "a", "b", "-b"}, "status 2: --blocks needs a value" + tryHelp},
      {{"restore", "a", "b", "-m"},
       "status 2: --method needs a value; try 'corvelle-cli restore --help'"},
      {{"split", "a", "b", "--yes=no"}, "status 2: --yes takes no value" + tryHelp},
      // restore: the method comes from the record unless given.
      {{"restore", "v_#3.vol", "dest", "--mode", "overwrite", "-y"},
       "restore [v_#3.vol] [dest] method=record size=Automatic blocks=0 overwrite yes"},
      {{"restore", "-m", "multi", "-q", "v1.vol", "dest"},
       "restore [v1.vol] [dest] method=multi size=Automatic blocks=0 secure quiet"},
      {{"restore", "", ""}, "restore [] [] method=record size=Automatic blocks=0 secure"},
      {{"restore", "v"},
       "status 2: restore needs VOLUME and DESTDIR; try 'corvelle-cli restore --help'"},
      {{"restore", "v", "d", "--size", "720k"},
       "status 2: The following argument was not expected: --size"},
      // stat and verify.
      {{"stat", "v.vol"}, "stat [v.vol]"},
      {{"stat", "--json", "--", "-v.vol"}, "stat [-v.vol] json"},
      {{"stat"}, "status 2: VOLUME is missing; try 'corvelle-cli stat --help'"},
      {{"stat", "a", "b"}, "status 2: one VOLUME only"},
      {{"stat", "-q", "a"}, "status 2: The following argument was not expected: -q"},
      {{"verify", "v.vol", "--data", "--json"}, "verify [v.vol] data json"},
      // Recovery volumes.
      {{"split", "a", "b", "--recovery", "2"},
       "split [a] [b] method=record size=Automatic blocks=0 secure recovery=2"},
      {{"split", "a", "b", "--recovery=10%"},
       "split [a] [b] method=record size=Automatic blocks=0 secure recovery=10%"},
      {{"split", "a", "b", "--recovery", "0"},
       "split [a] [b] method=record size=Automatic blocks=0 secure"},
      {{"split", "a", "b", "--recovery", "-1"}, "status 2: --recovery is a count"},
      {{"split", "a", "b", "--recovery", "2x"}, "status 2: --recovery is a count"},
      {{"restore", "v", "d", "--recovery", "2"},
       "status 2: The following argument was not expected: --recovery"},
      {{"repair", "v.vol"}, "repair [v.vol]"},
      {{"repair", "-q", "v.vol"}, "repair [v.vol] quiet"},
      {{"repair"}, "status 2: VOLUME is missing"},
      {{"repair", "a", "b"}, "status 2: one VOLUME only"},
      // The program itself.
      {{"frobnicate"}, "status 2: unknown command 'frobnicate'; try 'corvelle-cli --help'"},
      {{"--frobnicate"},
       "status 2: The following argument was not expected: --frobnicate; try 'corvelle-cli "
       "--help'"},
      {{"--version"},
       "status 0: corvelle-cli (Corvelle) 3.4\nCopyright (C) 2026 The Corvelle developers.\n"
       "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"},
  };
  for (const Case& c : cases) {
    // Every row fails at the same source line, so the trace is what tells which arguments were at
    // fault.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const std::string got = Describe(ParseCommandLine(c.args));
    // Only the start has to match, which lets a row stop after the part it is about, such as
    // "status 2: --size is automatic". The full text is printed on failure because EXPECT_TRUE
    // alone would show just "false".
    EXPECT_TRUE(got.starts_with(c.result)) << got;
  }
}

// Asking for help must win over the check for missing paths: "restore x -h" has one path where
// restore needs two, yet ends with status 0.
TEST(CommandLine, HelpForTheProgramAndEachCommandNeedsNoPaths) {
  // Each element is spelled as Args because the loop deduces its element type from the list, and
  // bare nested braces have no type to deduce.
  for (const Args& args :
       {Args{"--help"}, Args{"-h"}, Args{"split", "--help"}, Args{"restore", "x", "-h"},
        Args{"stat", "--help"}, Args{"verify", "--help"}, Args{"repair", "--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const auto parsed = ParseCommandLine(args);
    // Has to be an ASSERT: std::get on the other alternative would throw. It leaves the whole
    // test, so the argument lists after a failing one are not tried.
    ASSERT_TRUE(std::holds_alternative<TParseEnd>(parsed));
    const TParseEnd& end = std::get<TParseEnd>(parsed);
    EXPECT_EQ(end.status, 0);
    // Help that was asked for is normal output, so the error text stays empty and a pipe receives
    // the help.
    EXPECT_EQ(end.err, "");
    // A single argument is the program's own help. Otherwise the first argument is the command and
    // must show up in the usage line: {"restore", "x", "-h"} expects "usage: corvelle-cli restore
    // ".
    const std::string expected =
        args.size() == 1 ? "Corvelle 3.4: " : "usage: corvelle-cli " + args[0] + " ";
    EXPECT_TRUE(end.out.starts_with(expected)) << end.out;
  }
  // No arguments at all is an error, not a request for help: status 2 and a message that is
  // compared whole. If the parse gave a command line instead, std::get would throw and GoogleTest
  // would report that as a failure.
  const auto none = ParseCommandLine(Args{});
  EXPECT_EQ(std::get<TParseEnd>(none).status, 2);
  EXPECT_EQ(std::get<TParseEnd>(none).err,
            "missing command (split, restore, stat or verify); try 'corvelle-cli --help'");
}

}  // namespace
}  // namespace corvelle::cli
