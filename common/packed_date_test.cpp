/*
 * Follows packed dates from fixed-column text through parsing and unpacking to rendering by
 * pattern. The first test runs that whole path, so a failing row may come from any of the three
 * steps. The later ones build their dates straight with PackDate, which keeps the parser out of
 * them, and look at the arithmetic of packing and the styles of rendering.
 */
#include "common/packed_date.h"

#include <gtest/gtest.h>

namespace kin {
namespace {

TEST(ParseDateText, GivesQualifierFlagsAndRendering) {
  struct Case {
    std::string_view dateText;
    int code;
    int unknownFlags;
    std::string_view rendering;
  };
  const Case cases[] = {
      {"??? 12-25-1900", 0, 0, "000 12-25-1900"},
      {"??? 12-  -1900", 15, 16, "015 12-  -1900"},
      {"008   -  -1900", 8, 48, "Abt   -  -1900"},
      {"013   -  -    ", 13, 240, "Unk   -  -    "},
      {"Abt 01-05-1901", 8, 0, "Abt 01-05-1901"},
      {"ABT 01-05-1901", 8, 0, "Abt 01-05-1901"},
      {"007 05-06-1977", 7, 0, "Cir 05-06-1977"},
      {"XYZ 05-06-1977", 15, 0, "015 05-06-1977"},
      // A month above 12 or a day above 31 is an unknown part, not a carry.
      {"??? 25-12-1900", 15, 32, "015   -12-1900"},
      {"??? 01-45-1900", 15, 16, "015 01-  -1900"},
      {"??? 00-05-1900", 0, 0, "000 00-05-1900"},
      {"??? 05-00-1900", 15, 16, "015 05-  -1900"},
      {"???", 15, 240, "015   -  -    "},
      // Parts that are numbers of another form, or half blank.
      {"??? 1 -05-1900", 15, 32, "015   -05-1900"},
      {"???  1-05-1900", 0, 0, "000 01-05-1900"},
      {"??? +1-05-1900", 0, 0, "000 01-05-1900"},
      {"??? $C-05-1900", 0, 0, "000 12-05-1900"},
      {"??? 01-$1-1900", 0, 0, "000 01-01-1900"},
      {"??? 01-05-$1F2", 15, 128, "015 01-05-01  "},
      {"abt 01-05-19 5", 8, 0, "Abt 01-05-1905"},
      {"Us2 01-05-1901", 11, 0, "Us2 01-05-1901"},
      {"014 01-05-1901", 14, 0, "014 01-05-1901"},
      {"ab", 15, 240, "015   -  -    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateText);
    const PackedDate date = ParseDateText(c.dateText);
    const UnpackedDate parts = UnpackDate(date);
    // The low four bits of flags are the qualifier and the high four the unknown marks, so 48 is
    // day (16) plus month (32) and 240 is all four.
    EXPECT_EQ(parts.flags & 15, c.code);
    EXPECT_EQ(parts.flags & 240, c.unknownFlags);
    EXPECT_EQ(FormatDate(date, "Ff. MM-DD-YYYY").View(), c.rendering);
  }
}

TEST(PackDate, PacksArithmeticallySoLargeFieldsCarry) {
  // The day has room for 0 to 31: 45 is 32 + 13, so 13 stays and the 1 carried turns month 1 into
  // 2.
  const UnpackedDate carried = UnpackDate(PackDate(1900, 1, 45, 0));
  EXPECT_EQ(carried.month, 2);
  EXPECT_EQ(carried.day, 13);
  // Marking the day unknown does not erase it: 9 still comes back, beside flags of 8 + 16 = 24.
  const UnpackedDate parts = UnpackDate(PackDate(1996, 12, 9, 8 | DayUnknown));
  EXPECT_EQ(parts.year, 1996);
  EXPECT_EQ(parts.month, 12);
  EXPECT_EQ(parts.day, 9);
  EXPECT_EQ(parts.flags, 8 | DayUnknown);
}

TEST(FormatDate, RendersEachFieldStyle) {
  const PackedDate july = PackDate(1900, 7, 1, 0);
  const PackedDate september = PackDate(1900, 9, 1, 0);
  struct Case {
    PackedDate date;
    std::string_view pattern, expected;
  };
  // The bar stands for itself in a pattern, so one row can hold several forms and still show how
  // many blanks each leaves.
  const Case cases[] = {
      {july, "Mm. d, YYYY", "July 1, 1900"},
      {july, "MMM dd", "JUL 1"},
      {july, "Mm_", "July    "},
      {september, "Mm_", "September"},
      {july, "mmm", "jul"},
      {july, "Mmm", "Jul"},
      {july, "m", "7"},
      {july, "MM", "07"},
      {PackDate(1900, 0, 1, 0), "Mm.", "Unknown"},
      {PackDate(1900, 14, 1, 0), "Mm.", "Unknown"},  // months 13-15 have no name
      {PackDate(1900, 7, 1, MonthUnknown), "Mm.|Mm_|Mmm|MM|m", " |        |   |  | "},
      {PackDate(1900, 7, 1, DayUnknown), "DD|d", "  | "},
      {PackDate(1900, 7, 1, 8), "fff|FFF|Fff|F", "abt|ABT|Abt|Abt"},
      {PackDate(1900, 7, 1, 0), "Ff.|Ff", "000|   "},
      {july, "mm.|MM.|MM_|mm_|mMm", "july|JULY|JULY    |july    |JUL"},
      {PackDate(1900, 7, 1, 10), "fFf|ff.|Ff.|F", "US1|us1|Us1|Us1"},
      {PackDate(1900, 7, 1, 14), "Ff.|FF.|ff", "014|014|   "},
      {PackDate(12345, 7, 1, 0), "YYYY", "1234"},
      {PackDate(5, 7, 1, 0), "YYYY", "0005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatDate(c.date, c.pattern).View(), c.expected);
  }
}

TEST(FormatDate, MarksUnknownYearHalvesByPattern) {
  const PackedDate centuryUnknown = PackDate(85, 1, 1, CenturyUnknown);
  const PackedDate yearUnknown = PackDate(1900, 1, 1, YearUnknown);
  const PackedDate bothUnknown = PackDate(0, 1, 1, CenturyUnknown | YearUnknown);
  struct Case {
    PackedDate date;
    std::string_view pattern, expected;
  };
  // In mixed patterns a half with capital letters shows its stored digits although it is unknown:
  // YYyy gives 0085 and yyYY gives 1900.
  const Case cases[] = {
      {centuryUnknown, "YYYY", "  85"}, {centuryUnknown, "yyyy", "??85"},
      {centuryUnknown, "yyYY", "??85"}, {centuryUnknown, "YYyy", "0085"},
      {yearUnknown, "YYYY", "19  "},    {yearUnknown, "yyyy", "19??"},
      {yearUnknown, "YYyy", "19??"},    {yearUnknown, "yyYY", "1900"},
      {bothUnknown, "YYYY", "    "},    {bothUnknown, "yyyy", "????"},
      {bothUnknown, "YYyy", "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatDate(c.date, c.pattern).View(), c.expected);
  }
}

}  // namespace
}  // namespace kin
