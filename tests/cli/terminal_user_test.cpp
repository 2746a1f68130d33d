#include "cli/terminal_user.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvelle::cli {
namespace {

using engine::TAnswer;
using engine::TAskKind;

constexpr const char* kQuestion = "Disk full.\n\r OK or Cancel?";
constexpr const char* kOther = "Insert volume #2.";

struct Terminal {
  explicit Terminal(TTerminalSettings settings, std::string input = "")
      : in(std::move(input)), user(in, err, settings) {}
  std::istringstream in;
  std::ostringstream err;
  TTerminalUser user;
};

TEST(TerminalUser, WithoutATerminalConfirmationsAreCancelledAndShown) {
  Terminal t({.interactive = false, .progress = false, .yes = false}, "ok\n");
  EXPECT_EQ(t.user.AskUser(kQuestion, TAskKind::Confirmation), TAnswer::Cancel);
  EXPECT_EQ(t.err.str(),
            "corvelle-cli: Disk full. OK or Cancel? (no terminal to answer: Cancel)\n");
}

TEST(TerminalUser, ErrorMessagesArePrintedAndNeedNoAnswer) {
  Terminal t({.interactive = true, .progress = false, .yes = false});
  EXPECT_EQ(
      t.user.AskUser("The archive file is corrupt.\n\r Terminating restore.", TAskKind::Error),
      TAnswer::Ok);
  EXPECT_EQ(t.err.str(), "corvelle-cli: The archive file is corrupt. Terminating restore.\n");
}

TEST(TerminalUser, OnATerminalReadsTheAnswerAndAsksAgainOnAnythingElse) {
  struct Case {
    const char* input;
    TAnswer answer;
    int prompts;
  };
  const Case cases[] = {
      {"ok\n", TAnswer::Ok, 1},
      {"O\n", TAnswer::Ok, 1},
      {"cancel\n", TAnswer::Cancel, 1},
      {"c\n", TAnswer::Cancel, 1},
      {"maybe\n\nOK\n", TAnswer::Ok, 3},
      {"y\n", TAnswer::Ok, 1},
      {"Yes\n", TAnswer::Ok, 1},
      {"n\n", TAnswer::Cancel, 1},
      {"no\n", TAnswer::Cancel, 1},
      {"  ok \r\n", TAnswer::Ok, 1},  // blanks and a CR around it
      {"", TAnswer::Cancel, 1},       // end of input closes the box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Terminal t({.interactive = true, .progress = false, .yes = false}, c.input);
    EXPECT_EQ(t.user.AskUser(kQuestion, TAskKind::Confirmation), c.answer);
    const std::string shown = t.err.str();
    int prompts = 0;
    for (auto at = shown.find("[O]K or [C]ancel?"); at != std::string::npos;
         at = shown.find("[O]K or [C]ancel?", at + 1))
      ++prompts;
    EXPECT_EQ(prompts, c.prompts);
  }
}

// A missing disk that may be skipped takes s as a third answer; elsewhere s
// answers nothing, and --yes never skips.
TEST(TerminalUser, AMissingDiskThatMayBeSkippedTakesS) {
  struct Case {
    TAskKind kind;
    const char* input;
    bool yes;
    TAnswer answer;
  };
  const Case cases[] = {
      {TAskKind::SkippableDisk, "s\n", false, TAnswer::Skip},
      {TAskKind::SkippableDisk, "Skip\n", false, TAnswer::Skip},
      {TAskKind::SkippableDisk, "ok\n", false, TAnswer::Ok},
      {TAskKind::SkippableDisk, "c\n", false, TAnswer::Cancel},
      {TAskKind::Confirmation, "s\nc\n", false, TAnswer::Cancel},
      {TAskKind::SkippableDisk, "", true, TAnswer::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Terminal t({.interactive = true, .progress = false, .yes = c.yes}, c.input);
    EXPECT_EQ(t.user.AskUser(kOther, c.kind), c.answer);
    const bool offered =
        t.err.str().find("[O]K, [S]kip this disk or [C]ancel? ") != std::string::npos;
    EXPECT_EQ(offered, c.kind == TAskKind::SkippableDisk && !c.yes) << t.err.str();
  }
}

TEST(TerminalUser, YesAnswersOkUntilAQuestionComesBackWithNothingKeptSince) {
  for (const bool interactive : {false, true}) {
    SCOPED_TRACE(interactive);
    std::atomic<std::int64_t> kept{0};
    Terminal t({.interactive = interactive, .progress = false, .yes = true, .blocksKept = &kept},
               "c\nc\nc\n");
    EXPECT_EQ(t.user.AskUser(kQuestion, TAskKind::Confirmation), TAnswer::Ok);
    EXPECT_EQ(t.user.AskUser(kOther, TAskKind::Confirmation), TAnswer::Ok);  // another question
    EXPECT_EQ(t.user.AskUser(kQuestion, TAskKind::Confirmation), TAnswer::Cancel);
    EXPECT_EQ(t.user.AskUser(kOther, TAskKind::Confirmation), TAnswer::Cancel);
    t.user.StepProgressBy(1);  // a block was copied, but is not kept (yet)
    EXPECT_EQ(t.user.AskUser(kQuestion, TAskKind::Confirmation), TAnswer::Cancel);
    ++kept;  // a block stayed: OK is worth trying again
    EXPECT_EQ(t.user.AskUser(kQuestion, TAskKind::Confirmation), TAnswer::Ok);
    EXPECT_EQ(t.user.AskUser(kQuestion, TAskKind::Confirmation), TAnswer::Cancel);
    EXPECT_NE(t.err.str().find("(--yes: Cancel, asked again with nothing copied since)"),
              std::string::npos);
  }
}

TEST(TerminalUser, ProgressOnlyWhenStderrIsATerminal) {
  Terminal quiet({.interactive = false, .progress = false, .yes = false});
  quiet.user.SetProgressMax(100);
  for (int i = 0; i < 100; ++i) quiet.user.StepProgressBy(1);
  quiet.user.EndProgress();
  EXPECT_EQ(quiet.err.str(), "");

  Terminal shown({.interactive = false, .progress = true, .yes = false});
  shown.user.SetProgressMax(100);
  for (int i = 0; i < 101; ++i) shown.user.StepProgressBy(1);  // one step past the maximum
  shown.user.EndProgress();
  const std::string text = shown.err.str();
  EXPECT_NE(text.find("\rcorvelle-cli: 0/100 blocks   0%"), std::string::npos) << text;
  EXPECT_NE(text.find("\rcorvelle-cli: 100/100 blocks 100%"), std::string::npos) << text;
  EXPECT_NE(text.find("MiB/s"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find("101/"), std::string::npos);
}

TEST(TerminalUser, TheRateReadsInKiBBelowOneMiBASecond) {
  const struct {
    double bytes, seconds;
    const char* text;
  } cases[] = {
      {0, 0, "     0.0 MiB/s"},            // nothing yet
      {12 * 8192.0, 3, "    32.0 KiB/s"},  // the floppy pause: four blocks a second
      {1024 * 1024.0, 1, "     1.0 MiB/s"},
      {700 * 1048576.0, 2, "   350.0 MiB/s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RateText(c.bytes, c.seconds), c.text) << c.bytes << " / " << c.seconds;
}

TEST(TerminalUser, ABatchOfStepsThatReachesTheEndDrawsItAtOnce) {
  Terminal t({.interactive = false, .progress = true, .yes = true});
  t.user.SetProgressMax(1000);
  t.user.StepProgressBy(400);
  t.user.StepProgressBy(700);
  EXPECT_NE(t.err.str().find("\rcorvelle-cli: 1000/1000 blocks 100%"), std::string::npos)
      << t.err.str();
}

TEST(TerminalUser, AQuestionStartsOnALineOfItsOwn) {
  Terminal t({.interactive = false, .progress = true, .yes = false});
  t.user.SetProgressMax(10);
  t.user.StepProgressBy(1);
  t.user.AskUser(kOther, TAskKind::Error);
  const std::string text = t.err.str();
  EXPECT_NE(text.find("blocks"), std::string::npos);
  EXPECT_NE(text.find("\ncorvelle-cli: Insert volume #2.\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace corvelle::cli
