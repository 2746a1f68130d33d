#include "cli/yes_guard.h"

namespace corvelle::cli {

engine::TAnswer TYesGuard::Answer(const std::string& question, std::int64_t kept) {
  // More blocks kept since: every question may be answered OK once more.
  if (kept != kept_) {
    answered_.clear();
    kept_ = kept;
  }
  return answered_.insert(question).second ? engine::TAnswer::Ok : engine::TAnswer::Cancel;
}

}  // namespace corvelle::cli
