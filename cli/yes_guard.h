#pragma once
// Answers for --yes: OK, except that a question asked again before any block
// was kept since it was last answered gets Cancel. OK cannot fix what made
// it come back (a destination that never has room, a volume that is never
// there), so the run ends instead of looping. A block counts once it stays:
// on a closed volume, or in the restored file (TJobShared::BlocksKept); a
// block written to a volume that was then removed again does not.
#include <cstdint>
#include <set>
#include <string>

#include "engine/job.h"

namespace corvelle::cli {

class TYesGuard {
 public:
  // `kept`: the job's kept blocks when the question is asked.
  engine::TAnswer Answer(const std::string& question, std::int64_t kept);

 private:
  std::set<std::string> answered_;  // questions answered OK at `kept_` kept blocks
  std::int64_t kept_ = -1;
};

}  // namespace corvelle::cli
