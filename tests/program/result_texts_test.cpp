/*
 * Checks which result codes have an error box and pins its exact text, line breaks and spelling
 * included.
 */
#include "program/result_texts.h"

#include <gtest/gtest.h>

namespace corvelle::program {
namespace {

TEST(ResultBoxText, OnlyTheFourFailuresGetABox) {
  // A null pointer is the answer for a code without a box, so callers have to test for it before
  // using the text.
  for (const std::int32_t code : {0, 1120, 1234}) EXPECT_EQ(ResultBoxText(code), nullptr) << code;
  EXPECT_STREQ(ResultBoxText(1000),
               "A file with the input name pattern already exists, and\n\rthe operating mode is "
               "secure. Split canceled.");
  EXPECT_STREQ(ResultBoxText(1010), "An unhandled system error occured split canceled.");
  EXPECT_STREQ(ResultBoxText(1100),
               "A file with the output name pattern already exists, and\n\rthe operating mode is "
               "secure. Restore canceled.");
  EXPECT_STREQ(ResultBoxText(1110), "An unhandled system error occured restore canceled.");
}

}  // namespace
}  // namespace corvelle::program
