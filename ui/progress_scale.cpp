/*
 * Divides a 64-bit block count into groups few enough for an int.
 */
#include "ui/progress_scale.h"

#include <algorithm>
#include <limits>

namespace corvelle::ui {

TBarScale::TBarScale(std::int64_t blocks) : blocks_(std::max<std::int64_t>(blocks, 1)) {
  constexpr std::int64_t kMostSteps = std::numeric_limits<int>::max();
  // Rounded up: 2147483648 blocks give perStep_ 2 and maximum_ 1073741824.
  perStep_ = (blocks_ + kMostSteps - 1) / kMostSteps;
  maximum_ = static_cast<int>((blocks_ + perStep_ - 1) / perStep_);
}

int TBarScale::ValueFor(std::int64_t done) const {
  // Dividing would end one short when the last group is partial.
  if (done >= blocks_) return maximum_;
  return done <= 0 ? 0 : static_cast<int>(done / perStep_);
}

}  // namespace corvelle::ui
