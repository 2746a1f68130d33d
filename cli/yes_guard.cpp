#include "cli/yes_guard.h"

namespace corvelle::cli {

engine::TAnswer TYesGuard::Answer(const std::string& question) {
  return answered_.insert(question).second ? engine::TAnswer::Ok : engine::TAnswer::Cancel;
}

}  // namespace corvelle::cli
