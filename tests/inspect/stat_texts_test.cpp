/*
 * Checks the texts made from a volume's size, its number and its time against fixed expected
 * strings. Sizes are given a decimal point directly or through a locale, and times are built from
 * local calendar fields. The classic locale keeps the results independent of the machine's
 * settings.
 */
#include "inspect/stat_texts.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/local_moment.h"

namespace corvelle::inspect {
namespace {

using test::LocalMoment;

// The text is the size divided by 1000, with at most 15 significant digits and no trailing zeros,
// so 1450 gives 1.45. 999999999999999500 / 1000 rounds up to a number of 16 digits, which is where
// the exponent form starts.
TEST(SizeText, ThousandsOfBytesAsGeneralText) {
  const struct {
    std::int64_t size;
    char point;
    const char* text;
  } cases[] = {
      {1457664, '.', "1457.664"},
      {3000000, '.', "3000"},
      {512, '.', "0.512"},
      {0, '.', "0"},
      {1457664, ',', "1457,664"},
      {1450, '.', "1.45"},
      {1001, '.', "1.001"},
      {2147483647, '.', "2147483.647"},
      {-1500, '.', "-1.5"},
      // Past 32 bits: a DVD image, 16 TiB, then rounding to 15 digits.
      {2147483648, '.', "2147483.648"},
      {4700000000, '.', "4700000"},
      {5368709120, ',', "5368709,12"},
      {17592186044416, '.', "17592186044.416"},
      {1234567890123456, '.', "1234567890123.46"},
      {1234567890123449, '.', "1234567890123.45"},
      {100000000000000000, '.', "100000000000000"},
      {999999999999999000, '.', "999999999999999"},
      {999999999999999500, '.', "1E15"},
      {INT64_MAX, '.', "9.22337203685478E15"},
      {INT64_MAX, ',', "9,22337203685478E15"},
      {INT64_MIN, '.', "-9.22337203685478E15"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.size, c.point), c.text) << c.size;
  EXPECT_EQ(SizeText(1457664, std::locale::classic()), "1457.664");
}

TEST(VolumeText, NumberOfCountAsItStands) {
  EXPECT_EQ(VolumeText(3, "12"), "3 of 12");
  EXPECT_EQ(VolumeText(4, ""), "4 of ");
}

TEST(TimeStampText, ShortDateAndLongTimeInTwoSecondSteps) {
  const std::locale c = std::locale::classic();
  EXPECT_EQ(TimeStampText(LocalMoment(2026, 12, 22, 13, 45, 7), c), "12/22/26 13:45:06");
  EXPECT_EQ(TimeStampText(LocalMoment(2026, 12, 22, 13, 45, 8), c), "12/22/26 13:45:08");
  EXPECT_EQ(TimeStampText(LocalMoment(1975, 1, 2, 0, 0, 2), c), "01/02/75 00:00:02");
  // Exactly midnight at that resolution: the date alone.
  EXPECT_EQ(TimeStampText(LocalMoment(2026, 12, 22, 0, 0, 0), c), "12/22/26");
  // The odd second is rounded down, so 00:00:01 counts as midnight and loses its time, while
  // 00:00:02 above keeps it.
  EXPECT_EQ(TimeStampText(LocalMoment(2026, 12, 22, 0, 0, 1), c), "12/22/26");
}

}  // namespace
}  // namespace corvelle::inspect
