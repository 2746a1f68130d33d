#include "cli/exit_status.h"

#include <gtest/gtest.h>

namespace corvelle::cli {
namespace {

TEST(ExitStatusFor, FollowsJobStateAndResultCode) {
  struct Case {
    std::int32_t state, result;
    int status;
  };
  const Case cases[] = {
      {0, 0, kExitCompleted},   {100, 0, kExitStopped},   {200, 0, kExitStopped},
      {300, 0, kExitStopped},   {400, 0, kExitStopped},   {100, 1000, kExitFailed},
      {200, 1010, kExitFailed}, {300, 1100, kExitFailed}, {400, 1110, kExitFailed},
      {300, 1120, kExitFailed}, {0, 1010, kExitFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.result));
    EXPECT_EQ(ExitStatusFor(c.state, c.result), c.status);
  }
}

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
