/*
 * Checks the arithmetic that turns record number texts into identifier numbers, using tables of
 * input and expected output; each row is traced by its input text, so a failure names the row.
 */
#include "kinexpt/records.h"

#include <gtest/gtest.h>

namespace kin::expt {
namespace {

TEST(NextNumberText, AddsOneInSixteenBitsAndCountsNoNumberAsZero) {
  struct Case {
    std::string_view text, expected;
  };
  // The sum is kept modulo 65536: 70000 gives 70001 - 65536 = 4465, and 65536 gives 1, the same
  // result as a text without a number.
  const Case cases[] = {
      {"4", "5"},     {"0", "1"},     {"", "1"},         {"X7", "1"},         {"7X", "1"},
      {"65535", "0"}, {"65536", "1"}, {"70000", "4465"}, {"-1", "0"},         {"+12", "13"},
      {" 12", "13"},  {"$1F", "1"},   {"1 2", "1"},      {"4294967296", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NextNumberText(c.text).View(), c.expected);
  }
}

// Runs of up to nine digits are read without the general reader; a longer run, or one with
// any other character, is read by it.
TEST(NextNumberText, ReadsShortRunsOfDigitsAsTheGeneralReaderDoes) {
  struct Case {
    std::string_view text, expected;
  };
  // The characters ':' and '/' come just after '9' and just before '0', so a digit test that is
  // off by one at either end fails here.
  const Case cases[] = {
      {"12:", "1"},           {"1/", "1"},         {"123456789", "52502"},
      {"999999999", "51712"}, {"2147483647", "0"}, {"2147483648", "1"},
      {"0000000012", "13"},   {"000000012", "13"}, {"9", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NextNumberText(c.text).View(), c.expected);
  }
}

TEST(StrippedNumber, DropsLeadingZerosAndBlanksAndGivesZeroForNothing) {
  struct Case {
    std::string_view text, expected;
  };
  // Only leading characters are dropped: 0X0 keeps its last zero.
  const Case cases[] = {
      {" 05", "5"}, {"000", "0"}, {"", "0"}, {"00100", "100"}, {"  ", "0"}, {"0X0", "X0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrippedNumber(c.text), c.expected);
  }
}

}  // namespace
}  // namespace kin::expt
