#include "cli/exit_status.h"

#include <gtest/gtest.h>

namespace corvelle::cli {
namespace {

TEST(TerminalText, TurnsLineFeedCarriageReturnPairsIntoNewlines) {
  EXPECT_EQ(TerminalText("a\n\rb"), "a\nb");
  EXPECT_EQ(TerminalText("a\n\r\n\rb\n\r"), "a\n\nb\n");
  EXPECT_EQ(TerminalText(""), "");
  // Other control characters, as a volume's record may carry in a name.
  EXPECT_EQ(TerminalText("a\r\nb\rc\nd"), "a?\nb?c\nd");
  EXPECT_EQ(TerminalText("The restored file /d/\x1b[2J\a\x7f cannot"),
            "The restored file /d/?[2J?? cannot");
  EXPECT_EQ(TerminalText("caf\xc3\xa9"), "caf\xc3\xa9") << "bytes of other characters stay";
}

}  // namespace
}  // namespace corvelle::cli
