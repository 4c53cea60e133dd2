#include "kinmake/gedcom_dates.h"

#include <gtest/gtest.h>

#include <string_view>

#include "kinmake/import_state.h"

namespace kin::make {
namespace {

TEST(GedcomDateToText, PutsQualifierMonthDayAndYearInTheirSlots) {
  struct Case {
    std::string_view value, dateText;
  };
  const Case cases[] = {
      {"25 DEC 1900", "??? 12-25-1900"},
      {"DEC 1900", "??? 12-  -1900"},
      {"1900", "???   -  -1900"},
      {"ABT 1900", "008   -  -1900"},
      {"abt. 3 feb 1777", "008 02-03-1777"},
      {"BEF 12 MAR 1850", "005 03-12-1850"},
      {"AFT 1 JANUARY 1900", "006 01-01-1900"},
      {"CIRCA 1850", "007   -  -1850"},
      {"JUNE 5, 1901", "??? 06-05-1901"},
      {"12/25/1900", "??? 12-25-1900"},
      {"ABOUT 1900", "???   -  -1900"},
      {"BET 1900 AND 1910", "???   -  -1900"},
      {"UNKNOWN", "013   -  -    "},
      {"5 JAN 85", "??? 01-05-    "},
      {"Abt 12-25-1900", "008 12-25-1900"},
      {"015 12-  -1900", "015 12-  -1900"},
      {"", "???   -  -    "},
      {"    12-25-1900", "??? 12-25-1900"},
      {"   12-25-1900", "??? 25-  -1900"},
      {"1 2 3 4 5 1900", "??? 01-02-    "},
      {"1900?", "???   -  -    "},
      {"(1900)", "???   -  -    "},
      {"SEPT 1900", "???   -  -1900"},
      {"US2 1 1 1900", "011 01-01-1900"},
      // A day-first date: the first number cannot be a month, the second can.
      {"25.12.1900", "??? 12-25-1900"},
      {"13/13/1900", "??? 13-13-1900"},
      {"25 DEC 1900 12", "??? 12-25-1900"},
      // The common day, month abbreviation and year form, in every spelling it comes in.
      {"5 may 1901", "??? 05-05-1901"},
      {"01 Jan 0001", "??? 01-01-0001"},
      {"0 DEC 1900", "??? 12-00-1900"},
      {"25,DEC,1900", "??? 12-25-1900"},
      {"25 DEC 190", "??? 12-25-    "},
      {"25 DEC +900", "??? 12-25-+900"},
      {"125 DEC 1900", "??? 12-  -1900"},
      {"25 ABT 1900", "008 25-  -1900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(GedcomDateToText(c.value).View(), c.dateText);
  }
}

// With /G, interpreted dates and phrases as kinexpt /G writes them keep the qualifier in
// their parentheses; without it such a word is no qualifier.
TEST(GedcomDateToText, ReadsAQualifierInParenthesesOnlyForLineageLinkedInput) {
  struct Case {
    std::string_view value, lineageLinked, plain;
  };
  const Case cases[] = {
      {"INT 3 MAR 1798 (pro)", "003 03-03-1798", "??? 03-03-1798"},
      {"INT MAR 1850 (dur)", "004 03-  -1850", "??? 03-  -1850"},
      {"INT 1798 (unk)", "013   -  -1798", "???   -  -1798"},
      {"(abt)", "008   -  -    ", "???   -  -    "},
      {"(ABT 1900)", "???   -  -    ", "???   -  -    "},
      {"(ABOUT)", "???   -  -    ", "???   -  -    "},
      {"(us1)", "010   -  -    ", "???   -  -    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Import.lineageLinked = true;
    EXPECT_EQ(GedcomDateToText(c.value).View(), c.lineageLinked);
    Import.lineageLinked = false;
    EXPECT_EQ(GedcomDateToText(c.value).View(), c.plain);
  }
}

// The field of a DATE line is the date text packed and formatted, whichever way it is found.
TEST(GedcomDateToField, IsTheDateTextPackedAndFormatted) {
  for (std::string_view value :
       {"25 DEC 1900", "5 may 1901", "1 JAN 0001", "31 FEB 2000", "0 DEC 1900", "32 DEC 1900",
        "25 DEC 0000", "9 SEP 9999", "25 DEC 190", "DEC 1900", "ABT 1900", "abt. 3 feb 1777",
        "12/25/1900", "25.12.1900", "", "UNKNOWN", "BET 1900 AND 1910", "   12-25-1900"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(GedcomDateToField(value).View(),
              FormatDate(ParseDateText(GedcomDateToText(value).View()), "Ff. MM-DD-YYYY").View());
  }
}

}  // namespace
}  // namespace kin::make
