#pragma once
// Answers for --yes: OK, except that a question asked again before any block
// was copied since it was last answered gets Cancel. OK cannot fix what made
// it come back (a destination that never has room, a volume that is never
// there), so the run ends instead of looping.
#include <set>
#include <string>

#include "engine/job.h"

namespace corvelle::cli {

class TYesGuard {
 public:
  engine::TAnswer Answer(const std::string& question);
  // A block was copied: every question may be answered OK once more.
  void BlockCopied() { answered_.clear(); }

 private:
  std::set<std::string> answered_;  // questions answered OK since the last block
};

}  // namespace corvelle::cli
