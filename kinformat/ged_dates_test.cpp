#include "kinformat/ged_dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/packed_date.h"
#include "common/text_utils.h"

namespace kin {
namespace {

struct Case {
  std::string_view kinDate, gedcom;
};

void Check(const Case& c) {
  SCOPED_TRACE(testing::PrintToString(std::string(c.kinDate)));
  EXPECT_EQ(GedcomDate(c.kinDate).View(), c.gedcom);
}

// The KIN field as kinmake writes it, trimmed at the end as the KIN reader trims a line.
std::string KinField(DateQualifier code, std::uint8_t flags) {
  const std::uint8_t month = (flags & MonthUnknown) ? 0 : 3;
  const std::uint8_t day = (flags & DayUnknown) ? 0 : 3;
  const PackedDate date = PackDate(1798, month, day, static_cast<std::uint8_t>(flags | code));
  return std::string(TrimTrailingBlanks(FormatDate(date, "Ff. MM-DD-YYYY").View()).View());
}

TEST(GedcomDate, GivesEveryQualifierCodeItsGedcomForm) {
  const std::string_view expected[16] = {
      "3 MAR 1798",            // 0: no qualifier
      "INT 3 MAR 1798 (abs)",  // 1
      "INT 3 MAR 1798 (def)",  // 2
      "INT 3 MAR 1798 (pro)",  // 3
      "INT 3 MAR 1798 (dur)",  // 4
      "BEF 3 MAR 1798",        // 5
      "AFT 3 MAR 1798",        // 6
      "ABT 3 MAR 1798",        // 7: circa
      "ABT 3 MAR 1798",        // 8
      "INT 3 MAR 1798 (hap)",  // 9
      "INT 3 MAR 1798 (us1)",  // 10
      "INT 3 MAR 1798 (us2)",  // 11
      "INT 3 MAR 1798 (us3)",  // 12
      "INT 3 MAR 1798 (unk)",  // 13
      "3 MAR 1798",            // 14: a code without a word
      "3 MAR 1798",            // 15: an unrecognised qualifier
  };
  for (int code = 0; code < 16; ++code) {
    const std::string field = KinField(static_cast<DateQualifier>(code), 0);
    Check({field, expected[code]});
  }
}

TEST(GedcomDate, GivesEveryCombinationOfUnknownPartsItsForm) {
  // By the unknown-part flags: 16 day, 32 month, 64 century, 128 year within the century.
  const std::string_view expected[16] = {
      "3 MAR 1798",             // none
      "MAR 1798",               // day
      "INT 1798 (3 ??? 1798)",  // month: the day has no GEDCOM place without its month
      "1798",                   // day, month
      "(3 MAR ??98)",           // century
      "(MAR ??98)",             // century, day
      "(3 ??? ??98)",           // century, month
      "(??98)",                 // century, day, month
      "(3 MAR 17?\?)",          // year
      "(MAR 17?\?)",            // year, day
      "(3 ??? 17?\?)",          // year, month
      "(17?\?)",                // year, day, month
      "(3 MAR)",                // the whole year
      "(MAR)",                  // the whole year, day
      "(3 ??\?)",               // the whole year, month
      "",                       // nothing known: no DATE line
  };
  for (int combination = 0; combination < 16; ++combination) {
    const auto flags = static_cast<std::uint8_t>(combination << 4);
    const DateQualifier code = combination == 0 ? 0 : UnknownQualifier;
    Check({KinField(code, flags), expected[combination]});
  }
}

TEST(GedcomDate, KeepsAQualifierWithPartialDates) {
  const Case cases[] = {
      {"Abt   -  -1798", "ABT 1798"},
      {"Bef 03-  -1850", "BEF MAR 1850"},
      {"Cir 12-  -1850", "ABT DEC 1850"},
      {"Pro   -  -1798", "INT 1798 (pro)"},
      {"Abt   -03-1798", "INT 1798 (abt 3 ??? 1798)"},
      {"Pro   -  -18", "(pro 18?\?)"},
      {"Aft 05-06-", "(aft 6 MAY)"},
      {"Unk   -  -", "(unk)"},
      {"Abt   -  -", "(abt)"},
  };
  for (const Case& c : cases) {
    Check(c);
  }
}

TEST(GedcomDate, ReadsEveryFormOfTheKinField) {
  const Case cases[] = {
      {"000 03-03-1798", "3 MAR 1798"},
      {"ABT 01-05-1901", "ABT 5 JAN 1901"},          // the word in any case
      {"008 01-05-1901", "ABT 5 JAN 1901"},          // the three-digit code
      {"??? 12-25-1900", "25 DEC 1900"},             // no qualifier
      {"    12-25-1900", "25 DEC 1900"},             // three blanks
      {"015 12-25-1900      ", "25 DEC 1900"},       // blanks at the end
      {"000  1- 5-1901", "5 JAN 1901"},              // parts with a blank in front
      {"000 12-25-????", "(25 DEC)"},                // question marks for an unknown year
      {"000 00-25-1900", "INT 1900 (25 ??? 1900)"},  // month 00 is no month
      {"000 02-29-2000", "29 FEB 2000"},
      {"000 01-05-0085", "5 JAN 0085"},  // four digits, as the KIN field has them
      {"015 05-  -0010", "MAY 0010"},
  };
  for (const Case& c : cases) {
    Check(c);
  }
}

TEST(GedcomDate, PassesAFieldNotInKinFormAsADatePhrase) {
  const Case cases[] = {
      {"25 DEC 1900", "(25 DEC 1900)"},
      {"XYZ 05-06-1977", "(XYZ 05-06-1977)"},  // no qualifier of KIN
      {"000 12-25-19x0", "(000 12-25-19x0)"},
      {"000 12/25/1900", "(000 12/25/1900)"},
      {"000 13-01-1900", "(000 13-01-1900)"},  // no such month
      {"000 02-30-1900", "(000 02-30-1900)"},  // no such day
      {"000 02-29-1900", "(000 02-29-1900)"},  // 1900 is no leap year
      {"000 04-31-1900", "(000 04-31-1900)"},
      {"000   -32-1900", "(000   -32-1900)"},
      {"000 01-05-0000", "(000 01-05-0000)"},  // no year 0
      {"000 12-25-1900 AD", "(000 12-25-1900 AD)"},
      {"Abt", "(Abt)"},
      {"  ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    Check(c);
  }
}

TEST(GedcomDayText, WritesDayMonthAndYear) {
  EXPECT_EQ(GedcomDayText(2026, 12, 22).View(), "22 DEC 2026");
  EXPECT_EQ(GedcomDayText(1996, 1, 9).View(), "9 JAN 1996");
  ::setenv("KIN_TODAY", "2026-12-22", 1);
  EXPECT_EQ(GedcomToday().View(), "22 DEC 2026");
  ::unsetenv("KIN_TODAY");
}

}  // namespace
}  // namespace kin
