#include "kinmake/gedcom_dates.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kin {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(GedcomDateToText(c.value).View(), c.dateText);
  }
}

}  // namespace
}  // namespace kin
