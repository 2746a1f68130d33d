#pragma once
// The user of a job run from a terminal or a script: questions on stderr
// with the answer read from stdin, and a progress line.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "cli/yes_guard.h"
#include "engine/job.h"

namespace corvelle::cli {

struct TTerminalSettings {
  bool interactive = false;  // stdin is a terminal: questions are asked there
  bool progress = false;     // stderr is a terminal: a progress line is kept there
  bool yes = false;          // --yes: confirmations are answered OK (see TYesGuard)
  // The job's kept blocks, which --yes watches; none: no block ever counts.
  const std::atomic<std::int64_t>* blocksKept = nullptr;
};

// The progress line's rate, 8 characters and its unit: MiB/s, or KiB/s below
// one MiB a second (a floppy's pace would read 0.0 MiB/s, as if stalled).
std::string RateText(double bytes, double seconds);

class TTerminalUser final : public engine::TUserCalls {
 public:
  TTerminalUser(std::istream& in, std::ostream& err, TTerminalSettings settings);

  void SetProgressMax(std::int64_t blocks) override;
  void StepProgressBy(std::int64_t blocks) override;
  engine::TAnswer AskUser(const std::string& text, engine::TAskKind kind) override;

  // Ends the progress line, if one is shown.
  void EndProgress();

 private:
  using Clock = std::chrono::steady_clock;
  void DrawProgress(Clock::time_point now);
  engine::TAnswer Answer(const std::string& text, engine::TAskKind kind);
  engine::TAnswer Prompt(bool skippable);

  std::istream& in_;
  std::ostream& err_;
  TTerminalSettings settings_;
  TYesGuard guard_;

  std::int64_t max_ = 0;
  std::int64_t steps_ = 0;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  bool lineShown_ = false;
};

}  // namespace corvelle::cli
