#include "ui/progress_scale.h"

#include <gtest/gtest.h>

#include <climits>

namespace corvelle::ui {
namespace {

TEST(BarScale, OneStepABlockUpToTheBarsLimitThenGroups) {
  const struct {
    std::int64_t blocks;
    int maximum;
  } cases[] = {
      {0, 1},  // no block: an empty bar of one step, never a busy one
      {3, 3},
      {INT_MAX, INT_MAX},
      // 16 TiB is 2^31 blocks: two blocks a step.
      {std::int64_t{1} << 31, 1 << 30},
      {(std::int64_t{1} << 31) + 1, (1 << 30) + 1},
      // The largest source: groups of 524289 blocks.
      {INT64_MAX / 8192, 2147479553},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocks);
    const TBarScale scale(c.blocks);
    EXPECT_EQ(scale.Maximum(), c.maximum);
    EXPECT_LE(scale.Maximum(), INT_MAX);
    EXPECT_EQ(scale.ValueFor(0), 0);
    if (c.blocks == 0) continue;
    EXPECT_EQ(scale.ValueFor(c.blocks), scale.Maximum()) << "full when every block is counted";
    EXPECT_EQ(scale.ValueFor(c.blocks + 5), scale.Maximum()) << "never past the maximum";
    if (c.blocks > 1) {
      EXPECT_LT(scale.ValueFor(c.blocks - 1), scale.Maximum());
    }
    EXPECT_NEAR(scale.ValueFor(c.blocks / 2), scale.Maximum() / 2, 1) << "halfway is half the bar";
  }
}

}  // namespace
}  // namespace corvelle::ui
