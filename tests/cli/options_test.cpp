/*
 * Checks how ParseJobOptions turns a command kind and the arguments after the command name into a
 * TJobOptions, or refuses them by throwing EUsage. The tests call it through Parse and look either
 * at the fields that come back or at the text of the exception. Accepted and refused argument
 * lists are kept in two tables, so a new rule usually means a new row in one of them. Defaults,
 * help and the multi-file method have short tests of their own. The tests share no data, so they
 * can run in any order.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvelle::cli {
namespace {

using Args = std::vector<std::string>;

// Gives the braced lists in the tests a definite type to convert to. An EUsage passes straight
// through to the caller.
TJobOptions Parse(TCommandKind kind, const Args& args) { return ParseJobOptions(kind, args); }

TEST(ParseJobOptions, SplitDefaultsAreSingleAutomaticSecure) {
  const TJobOptions o = Parse(TCommandKind::Split, {"src.bin", "out/"});
  EXPECT_EQ(o.input, "src.bin");
  EXPECT_EQ(o.output, "out/");
  EXPECT_EQ(o.method, engine::TMethod::SingleFile);
  EXPECT_EQ(o.size, engine::TSizePreset::Automatic);
  // 0 stands for no count given. It cannot be mistaken for a real one, since the smallest count
  // accepted is 1, and that only with the multi-file method.
  EXPECT_EQ(o.customBlocks, 0);
  EXPECT_TRUE(o.secureMode);
  EXPECT_FALSE(o.yes);
  EXPECT_FALSE(o.help);
}

// Options may stand before, between or after the two paths, take their value after a space or "=",
// and be repeated, in which case the last one counts. After "--" even "-a" is a path. Two empty
// strings are accepted for restore: what is checked is the number of paths, not their text.
TEST(ParseJobOptions, AcceptedForms) {
  struct Case {
    TCommandKind kind;
    Args args;
    // The size is the engine's display text, not what was typed: "720k" is expected back as "720
    // KB".
    std::string input, output, size;
    // Needs 64 bits: 2147483648 is 2^31, one more than a signed 32-bit number can hold.
    std::int64_t blocks;
    // Rows are filled by position and these two flags sit side by side, so "false, true" reads as
    // overwrite mode with --yes given.
    bool secure, yes;
  };
  const Case cases[] = {
      {TCommandKind::Split, {"a", "b", "--size", "720k"}, "a", "b", "720 KB", 0, true, false},
      {TCommandKind::Split, {"a", "b", "--size=1.4m"}, "a", "b", "1.4 MB", 0, true, false},
      {TCommandKind::Split, {"a", "b", "--size", "automatic"}, "a", "b", "Automatic", 0, true, false},
      {TCommandKind::Split, {"--size", "custom", "a", "--blocks=12800", "b"}, "a", "b", "Custom", 12800, true, false},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "2"}, "a", "b", "Custom", 2, true, false},
      // Volumes past 16 TiB, and the largest count whose size fits 64 bits.
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "2147483648"}, "a", "b", "Custom", 2147483648, true, false},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "1125899906842623"}, "a", "b", "Custom", 1125899906842623, true, false},
      // A multi-file volume holds one block at the least, so 1 is a size of its own.
      {TCommandKind::Split, {"a", "b", "--blocks", "1", "--size", "custom", "--method", "multi"}, "a", "b", "Custom", 1, true, false},
      {TCommandKind::Split, {"--yes", "a", "--mode=overwrite", "b", "--method", "single"}, "a", "b", "Automatic", 0, false, true},
      {TCommandKind::Split, {"a", "b", "--mode", "overwrite", "--mode", "secure"}, "a", "b", "Automatic", 0, true, false},
      {TCommandKind::Split, {"--", "-a", "--b"}, "-a", "--b", "Automatic", 0, true, false},
      {TCommandKind::Restore, {"v_#3.vol", "dest", "--mode", "overwrite", "--yes"}, "v_#3.vol", "dest", "Automatic", 0, false, true},
      {TCommandKind::Restore, {"", ""}, "", "", "Automatic", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TJobOptions o = Parse(c.kind, c.args);
    EXPECT_EQ(o.input, c.input);
    EXPECT_EQ(o.output, c.output);
    // Compared as text, so a mismatch prints a readable size rather than a bare enum value.
    EXPECT_EQ(engine::SizeTextOf(o.size), c.size);
    EXPECT_EQ(o.customBlocks, c.blocks);
    EXPECT_EQ(o.secureMode, c.secure);
    EXPECT_EQ(o.yes, c.yes);
  }
}

TEST(ParseJobOptions, RefusedWithAMessageThatNamesTheProblem) {
  struct Case {
    TCommandKind kind;
    Args args;
    // Looked for anywhere in the exception's text, so a row can give just the part that matters.
    std::string message;
  };
  // The same message has to cover text that is no number ("12x", or nothing after "="), numbers
  // out of range, and 9223372036854775808, which is 2^63 and already overflows a signed 64-bit
  // integer while being read.
  const std::string blocks = "--blocks needs a whole number from 2 to 1125899906842623";
  const Case cases[] = {
      {TCommandKind::Split, {}, "split needs SOURCE and OUTPUT"},
      {TCommandKind::Split, {"a"}, "split needs SOURCE and OUTPUT"},
      {TCommandKind::Split, {"a", "b", "c"}, "split needs SOURCE and OUTPUT"},
      {TCommandKind::Restore, {"v"}, "restore needs VOLUME and DESTDIR"},
      {TCommandKind::Split, {"a", "b", "--size", "2m"}, "--size is automatic, 720k, 1.4m or custom"},
      {TCommandKind::Split, {"a", "b", "--size"}, "--size needs a value"},
      {TCommandKind::Split, {"a", "b", "--size", "custom"}, "--size custom needs --blocks N"},
      {TCommandKind::Split, {"a", "b", "--blocks", "5"}, "--blocks applies only with --size custom"},
      {TCommandKind::Split, {"a", "b", "--size", "720k", "--blocks", "5"}, "--blocks applies only"},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "1"}, blocks},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "0"}, blocks},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "-3"}, blocks},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "12x"}, blocks},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks="}, blocks},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "1125899906842624"}, blocks},
      {TCommandKind::Split, {"a", "b", "--size", "custom", "--blocks", "9223372036854775808"}, blocks},
      {TCommandKind::Split, {"a", "b", "--method", "multi", "--size", "custom", "--blocks", "0"},
       "--blocks needs a whole number from 1 to 1125899906842623"},
      {TCommandKind::Split, {"a", "b", "--mode", "fast"}, "--mode is secure or overwrite"},
      {TCommandKind::Split, {"a", "b", "--method", "double"}, "--method is single or multi"},
      {TCommandKind::Split, {"a", "b", "--frobnicate"}, "unknown option --frobnicate"},
      {TCommandKind::Split, {"a", "b", "-y"}, "unknown option -y"},
      {TCommandKind::Split, {"a", "b", "--yes=no"}, "--yes takes no value"},
      {TCommandKind::Restore, {"v", "d", "--size", "720k"}, "unknown option --size for restore"},
      {TCommandKind::Restore, {"v", "d", "--blocks", "4"}, "unknown option --blocks for restore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A try block rather than EXPECT_THROW, because the message is needed too. An exception of
    // another type is not caught here; it ends the test as a failure and the remaining rows are
    // not run.
    try {
      Parse(c.kind, c.args);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // later rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const EUsage& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Without the help flag both lists would be refused for too few paths, and the exception would
// fail the test.
TEST(ParseJobOptions, HelpNeedsNoPaths) {
  EXPECT_TRUE(Parse(TCommandKind::Split, {"--help"}).help);
  EXPECT_TRUE(Parse(TCommandKind::Restore, {"x", "--help"}).help);
}

// restore takes --method although it refuses --size and --blocks.
TEST(ParseJobOptions, MultiIsTheMultiFileMethod) {
  EXPECT_EQ(Parse(TCommandKind::Restore, {"a", "b", "--method", "multi"}).method, engine::TMethod::MultiFile);
}

}  // namespace
}  // namespace corvelle::cli
