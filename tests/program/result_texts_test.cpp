#include "program/result_texts.h"

#include <gtest/gtest.h>

namespace corvelle::program {
namespace {

TEST(CompletionMessageFor, GivesTheMainWindowsMessages) {
  EXPECT_EQ(CompletionMessageFor(0), std::nullopt);
  EXPECT_EQ(CompletionMessageFor(1000),
            "A file with the input name pattern already exists, and\n\rthe operating mode is "
            "secure. Split canceled.");
  EXPECT_EQ(CompletionMessageFor(1010), "An unhandled system error occured split canceled.");
  EXPECT_EQ(CompletionMessageFor(1100),
            "A file with the output name pattern already exists, and\n\rthe operating mode is "
            "secure. Restore canceled.");
  EXPECT_EQ(CompletionMessageFor(1110), "An unhandled system error occured restore canceled.");
  EXPECT_EQ(CompletionMessageFor(1120), "Selected file is not a split archive");
  EXPECT_EQ(CompletionMessageFor(1234), "Interrupted by an error");
}

TEST(ResultBoxText, OnlyTheFourFailuresGetABox) {
  for (const std::int32_t code : {0, 1120, 1234}) EXPECT_EQ(ResultBoxText(code), nullptr) << code;
  for (const std::int32_t code : {1000, 1010, 1100, 1110})
    EXPECT_EQ(ResultBoxText(code), CompletionMessageFor(code)) << code;
}

}  // namespace
}  // namespace corvelle::program
