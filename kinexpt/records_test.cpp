#include "kinexpt/records.h"

#include <gtest/gtest.h>

namespace kin::expt {
namespace {

TEST(NextNumberText, AddsOneWithoutWrapAndCountsNoNumberAsZero) {
  struct Case {
    std::string_view text, expected;
  };
  const Case cases[] = {
      {"4", "5"},   {"0", "1"},          {"", "1"},          {"X7", "1"},
      {"7X", "1"},  {"65535", "65536"},  {"65536", "65537"}, {"70000", "70001"},
      {"-1", "0"},  {"+12", "13"},       {" 12", "13"},      {"$1F", "1"},
      {"1 2", "1"}, {"4294967296", "1"},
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
  const Case cases[] = {
      {"12:", "1"},
      {"1/", "1"},
      {"123456789", "123456790"},
      {"999999999", "1000000000"},
      {"2147483647", "2147483648"},
      {"2147483648", "1"},
      {"0000000012", "13"},
      {"000000012", "13"},
      {"9", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NextNumberText(c.text).View(), c.expected);
  }
}

// The numbers that have an identifier of their own are -1 to 65535; any other, and a whole
// number too long to be read (which would count as 0), stops the run and is told as below
// -1 or beyond 65535.
TEST(RecordNumberFits, TakesMinusOneTo65535AndTellsWhichSideAnOtherLies) {
  struct Case {
    std::string_view text;
    bool fits, below;
  };
  const Case cases[] = {
      {"-1", true, false},           {"0", true, false},
      {"65535", true, false},        {"+65535", true, false},
      {"X7", true, false},           {"-", true, false},
      {"1 2", true, false},          {"65536", false, false},
      {"2147483647", false, false},  {"-2", false, true},
      {"-2147483648", false, true},  {"99999999999999999999", false, false},
      {"+4294967296", false, false}, {"-99999999999999999999", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetExportState();
    EXPECT_EQ(RecordNumberFits(RecordNumberValue(c.text), c.text), c.fits);
    EXPECT_EQ(Export.beyondLimit, !c.fits);
    EXPECT_EQ(Export.belowLimit, c.below);
  }
  ResetExportState();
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
