/*
 * Follows a finished job from the raw values it leaves to a status number, an optional error box,
 * closing lines and an exit status. The large table runs both steps in turn: JobEndOf works out
 * the end, then OutcomeWords puts the outcome into words. The two later tests fill the outcome by
 * hand and look at the closing lines alone, where the number of closed volumes or the state of the
 * checksum list changes the wording.
 */
#include "program/job_outcome.h"

#include <gtest/gtest.h>

namespace corvelle::program {
namespace {

using engine::TJobEnd;

// Every way a job ends, from the values the worker leaves, to what the window
// and the terminal make of it.
TEST(OutcomeWords, EveryEndingIsOneOutcomeInBothPrograms) {
  // The fields up to errorShown go in, those from end onwards must come out; name labels a failing
  // row.
  struct Case {
    const char* name;
    bool split;
    std::int32_t jobState, resultCode;
    bool stopped, errorShown;
    TJobEnd end;
    unsigned status;
    bool box;
    int exit;
    std::vector<std::string> words;
  };
  // Shared by the one row that expects a box, where the same text must also be the closing line. A
  // row with another box text would need the comparison below changed.
  const char* restoreFailed = "An unhandled system error occured restore canceled.";
  // The flags decide between ends. State 400 alone is Stopped; with errorShown it is FailedShown;
  // with stopped as well it is Stopped again, so the user's stop outranks the shown error. With
  // state 0, errorShown changes nothing and the job is Finished.
  const Case cases[] = {
      {"split done",
       true,
       0,
       0,
       false,
       false,
       TJobEnd::Finished,
       10,
       false,
       0,
       {"Finished sucessfuly"}},
      {"restore done",
       false,
       0,
       0,
       false,
       false,
       TJobEnd::Finished,
       10,
       false,
       0,
       {"Finished sucessfuly", "Checksums checked against s.xxh128."}},
      // A list that could not be written is told, yet every volume is there.
      {"split done, its list told failed",
       true,
       0,
       0,
       false,
       true,
       TJobEnd::Finished,
       10,
       false,
       0,
       {"Finished sucessfuly"}},
      {"Cancel to a question",
       false,
       400,
       0,
       false,
       false,
       TJobEnd::Stopped,
       16,
       false,
       3,
       {"Stopped before the job completed."}},
      {"the user stopped a split",
       true,
       200,
       0,
       true,
       false,
       TJobEnd::Stopped,
       16,
       false,
       3,
       {"stopped: volumes 1 to 2 of /v/s.vol are complete"}},
      {"the user stopped at an error box",
       false,
       400,
       0,
       true,
       true,
       TJobEnd::Stopped,
       16,
       false,
       3,
       {"stopped: nothing was restored to /d/"}},
      // A corrupt or foreign volume, a short read: the job said so itself.
      {"an error the job showed",
       false,
       400,
       0,
       false,
       true,
       TJobEnd::FailedShown,
       9,
       false,
       1,
       {}},
      {"a result code",
       false,
       300,
       1110,
       false,
       false,
       TJobEnd::Failed,
       9,
       true,
       1,
       {restoreFailed}},
      {"a result code after the job's own box",
       true,
       100,
       1010,
       false,
       true,
       TJobEnd::FailedShown,
       9,
       false,
       1,
       {}},
      {"not a volume",
       false,
       300,
       1120,
       false,
       false,
       TJobEnd::Failed,
       9,
       false,
       1,
       {"Selected file is not a split archive"}},
      {"an unknown code",
       false,
       300,
       1234,
       false,
       false,
       TJobEnd::Failed,
       9,
       false,
       1,
       {"Interrupted by an error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TSplitJob job;
    job.Operation = c.split ? engine::kSplitRequested : engine::kRestoreRequested;
    job.OutputPath = "/v/s.vol";
    job.DestDirectory = "/d/";
    engine::TJobOutcome outcome;
    outcome.JobState = c.jobState;
    outcome.ResultCode = c.resultCode;
    outcome.Stopped = c.stopped;
    outcome.ErrorShown = c.errorShown;
    // The same for each row, though few rows show it: the 2 appears as "volumes 1 to 2" in the
    // stopped split, the list's name in the finished restore.
    outcome.VolumesClosed = 2;
    outcome.ChecksumList = "s.xxh128";
    outcome.ChecksumsChecked = true;
    // Filled in before OutcomeWords is called, so that End agrees with the raw values beside it.
    outcome.End = engine::JobEndOf(c.jobState, c.resultCode, c.stopped, c.errorShown);
    EXPECT_EQ(outcome.End, c.end);

    const TOutcomeWords words = OutcomeWords(job, outcome);
    EXPECT_EQ(words.status, c.status);
    // A null errorBox means no box. Codes 1120 and 1234 end as Failed without one, so their text
    // reaches the user through the closing words.
    EXPECT_EQ(words.errorBox != nullptr, c.box);
    if (c.box) {
      EXPECT_STREQ(words.errorBox, restoreFailed);
    }
    // Three results can be told apart: 0 for finished, 3 for stopped, 1 for both kinds of failure.
    EXPECT_EQ(words.exitStatus, c.exit);
    EXPECT_EQ(words.closingWords, c.words);
  }
}

TEST(OutcomeWords, AStoppedSplitSaysWhichVolumesAreWhole) {
  // Operation keeps its default, and the expected lines are those of a split.
  engine::TSplitJob job;
  job.OutputPath = "/v/s.vol";
  engine::TJobOutcome outcome;
  outcome.End = TJobEnd::Stopped;
  outcome.Stopped = true;
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "stopped: no volume of /v/s.vol is complete"},
      {1, "stopped: volume 1 of /v/s.vol is complete"},
      {3, "stopped: volumes 1 to 3 of /v/s.vol are complete"},
  };
  for (const auto& [closed, text] : cases) {
    outcome.VolumesClosed = closed;
    EXPECT_EQ(OutcomeWords(job, outcome).closingWords, std::vector<std::string>{text});
  }
}

TEST(OutcomeWords, ARestoreSaysWhatItsChecksumsChecked) {
  engine::TSplitJob job;
  job.Operation = engine::kRestoreRequested;
  engine::TJobOutcome outcome;
  // An empty name stands for no list found; a name with false, for a list found after some volumes
  // had been read. A name with true is in the large table.
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"", false, "No checksum list beside the volumes: checksums not checked."},
      {"s.sha256", false,
       "Checksums checked against s.sha256 for the volumes read after it was found; those read "
       "before were not checked."},
  };
  for (const auto& [list, checked, text] : cases) {
    outcome.ChecksumList = list;
    outcome.ChecksumsChecked = checked;
    EXPECT_EQ(OutcomeWords(job, outcome).closingWords.back(), text);
  }
}

}  // namespace
}  // namespace corvelle::program
