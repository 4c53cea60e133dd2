#include "kinmake/gedcom_dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "platform/files.h"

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

// What a date means: the searches of the upper-case words, packed and formatted.
Text DefinedField(std::string_view value) {
  return FormatDate(ParseDateText(SearchedDateText(value).View()), "Ff. MM-DD-YYYY");
}

// The KIN line WriteDateLine leaves in the output's buffer for the value under the tag, and
// the line the writer would be handed: the level, the tag and the defined field.
struct WrittenDateLine {
  std::string written;
  std::string defined;
};

WrittenDateLine WriteDateLineOf(std::string_view value, std::string_view tag = "DATE") {
  Import.firstPass = false;
  Import.level = '2';
  Import.tag.Assign(tag);
  Import.value.Assign(value);
  Files.output.filled = 0;
  WriteDateLine();
  WrittenDateLine line{std::string(Files.output.buffer, Files.output.filled), {}};
  Files.output.filled = 0;
  line.defined =
      std::string(TaggedLine('2', Import.tag.View(), DefinedField(value)).View()) + "\r\n";
  return line;
}

// The scan gives the text and the field the searches give, and GedcomDateToText and
// GedcomDateToField give them whether the scan takes the date or leaves it to the searches.
void ExpectAsSearched(std::string_view value, bool scanned) {
  const DateText searched = SearchedDateText(value);
  const Text defined = DefinedField(value);
  DateText text("unchanged");
  Text field("unchanged");
  EXPECT_EQ(ScannedDateText(value, text), scanned);
  EXPECT_EQ(ScannedDateField(value, field), scanned);
  EXPECT_EQ(text.View(), scanned ? searched.View() : "unchanged");
  EXPECT_EQ(field.View(), scanned ? defined.View() : "unchanged");
  EXPECT_EQ(GedcomDateToText(value).View(), searched.View());
  EXPECT_EQ(GedcomDateToField(value).View(), defined.View());
  if (value.size() <= Text::Capacity) {
    const WrittenDateLine line = WriteDateLineOf(value);
    EXPECT_EQ(line.written, line.defined);
  }
}

// A DATE line is counted in both passes and written in the second, cut at 255 characters as
// the writer cuts its lines.
TEST(WriteDateLine, WritesTheFieldLineInTheSecondPassOnly) {
  ResetImportState();
  for (const std::string_view value : {"25 DEC 1900", "+5 DEC 1900", "   12-25-1900"}) {
    SCOPED_TRACE(value);
    const std::uint16_t handed = Import.kinLinesHanded;
    const std::uint16_t written = Import.linesWritten;
    const WrittenDateLine line = WriteDateLineOf(value);
    EXPECT_EQ(line.written, line.defined);
    EXPECT_EQ(Import.kinLinesHanded, handed + 1);
    EXPECT_EQ(Import.linesWritten, written + 1);
    // Tags long enough that the line is cut in the field or before it.
    for (const std::size_t tagLength : {236, 238, 240, 252, 253, 255}) {
      const WrittenDateLine cut = WriteDateLineOf(value, std::string(tagLength, 'T'));
      EXPECT_EQ(cut.written, cut.defined) << tagLength;
    }
    Import.firstPass = true;
    Import.value.Assign(value);
    WriteDateLine();
    EXPECT_EQ(Files.output.filled, 0U);
    EXPECT_EQ(Import.kinLinesHanded, handed + 8);
    EXPECT_EQ(Import.linesWritten, written + 7);
  }
  ResetImportState();
}

TEST(ScannedDate, GivesWhatTheSearchesGiveForEachForm) {
  struct Case {
    std::string_view value;
    bool scanned;
  };
  const Case cases[] = {
      // Day, month and year in the forms the files hold, with one- and two-digit days.
      {"25 DEC 1900", true},
      {"5 dec 1900", true},
      {"05 Dec 1900", true},
      {"DEC 1900", true},
      {"1900", true},
      {"25 DECEMBER 1900", true},
      {"DECEMBER 25, 1900", true},
      {"25 SEPT 1900", true},
      {"25 DECEM 1900", true},
      {"5 JAN 85", true},
      {"may 1901", true},
      // Days and months outside their ranges, and year 0000.
      {"0 DEC 1900", true},
      {"00 DEC 1900", true},
      {"31 DEC 1900", true},
      {"32 DEC 1900", true},
      {"99 DEC 1900", true},
      {"25 DEC 0000", true},
      {"0/0/0000", true},
      {"12/0/1900", true},
      {"0/12/1900", true},
      {"13/5/1900", true},
      {"13/13/1900", true},
      {"13/0/1900", true},
      {"25.12.1900", true},
      {"12-25-1900", true},
      {"125 DEC 1900", true},
      {"25 DEC 190", true},
      {"25 DEC 19000", true},
      {"1900 1901 1902", true},
      {"1 2 3 4 5 1900", true},
      {"DEC JAN 5 1900", true},
      // Qualifier words in any case, by their first three letters, and the codes.
      {"ABT 1900", true},
      {"abt. 3 feb 1777", true},
      {"About 1900", true},
      {"CIRCA 1850", true},
      {"BEFORE 12 MAR 1850", true},
      {"AFTER 1 JANUARY 1900", true},
      {"HAPPENED 1900", true},
      {"UNKNOWN", true},
      {"unk", true},
      {"Us1 05-06-1977", true},
      {"Us3 1900", true},
      {"DUR ABT 1900", true},
      {"000 12-  -1900", true},
      {"008 12-25-1900", true},
      {"013 1785", true},
      {"014 1 1 1900", true},
      {"015 12-  -1900", true},
      {"016 12-25-1900", true},
      {"1900 ABT", true},
      {"25 ABT 1900", true},
      {"CAL 1900", true},
      {"EST 1900", true},
      // Ranges, phrases and other words the lists do not know.
      {"BET 1900 AND 1910", true},
      {"FROM 3 MAR 1900 TO 1910", true},
      {"1900?", true},
      {"(1900)", true},
      {"INT 3 MAR 1798 (pro)", true},
      {"(abt) 1900", true},
      {"(ABT 1900)", true},
      {"(dec) 1900", true},
      {"(015) 1900", true},
      {"12th DEC 1900", true},
      {"\t5 DEC 1900", true},
      {"M\xE4rz 1900", true},
      // Odd separators and blanks at the start.
      {"", true},
      {" ", true},
      {",,--..//", true},
      {"25,DEC,1900", true},
      {"25/DEC/1900", true},
      {" 25 DEC 1900", true},
      {"  25 DEC 1900", true},
      {"25  DEC -- 1900.", true},
      {"    12-25-1900", false},
      {"   12-25-1900", false},
      {"   ", false},
      // A sign or "$" makes a word a number the scan does not read.
      {"25 DEC +900", false},
      {"+5 DEC 1900", false},
      {"$F DEC 1900", false},
      {"25 DEC $76C", false},
      {"25 DEC 1900 +", false},
      {"1 2 3 4 5 +6", true},  // a sixth word is not read
      // The common forms and values just beside them.
      {"12 ABT 1900", true},
      {"ABT 1900", true},
      {"abt 1900", true},
      {"US1 1900", true},
      {"12 US1 1900", true},
      {"XYZ 1900", true},
      {"12 XYZ 1900", true},
      {"123 DEC 1900", true},
      {"1a DEC 1900", true},
      {"a1 DEC 1900", true},
      {"+1 DEC 1900", false},
      {"12,DEC 1900", true},
      {"12 DEC,1900", true},
      {"12 DE. 1900", true},
      {"12 DEC 19a0", true},
      {"12 DEC 190", true},
      {"DEC 12 1900", true},
      {"99 DEC 1900", true},
      {"0000", true},
      {"19000", true},
      {"a1900", true},
      {" 1900", true},
      {"  DEC 1900", true},
      {"1  DEC 1900", true},
  };
  for (const bool lineageLinked : {false, true}) {
    Import.lineageLinked = lineageLinked;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << '"' << c.value << "\" /G " << lineageLinked);
      ExpectAsSearched(c.value, c.scanned);
    }
  }
  Import.lineageLinked = false;
  ExpectAsSearched(std::string(300, '1'), false);  // longer than a text
}

// Dates put together from words of every kind the lists tell apart, between all kinds of
// separators, against the searches.
TEST(ScannedDate, GivesWhatTheSearchesGiveForWordsPutTogether) {
  constexpr std::string_view Words[] = {
      "0",     "00",    "1",     "01",     "5",         "9",         "12",   "13",    "25",
      "31",    "32",    "99",    "100",    "125",       "1900",      "0000", "190",   "19000",
      "000",   "001",   "008",   "014",    "015",       "016",       "099",  "JAN",   "jan",
      "Jan",   "JANU",  "MAY",   "mayo",   "SEPT",      "SEPTEMBER", "dec",  "Dec.",  "DECEMBER",
      "abt",   "ABT",   "ABOUT", "ab",     "BEFORE",    "aft",       "Cir",  "us1",   "US3",
      "US4",   "unk",   "hap",   "DEF",    "pro",       "abs",       "dur",  "(abt)", "(ABT",
      "(us1)", "(dec)", "(015)", "(1900)", "1900?",     "?",         "AND",  "TO",    "x",
      "12th",  "1a",    "a1",    "\t5",    "\xE9t\xE9", "+5",        "$F",   "+900",  "$1F2"};
  constexpr std::string_view Separators[] = {" ", ",", "-", ".", "/", "  ", ", ", " - "};
  constexpr std::string_view Fronts[] = {"", "", "", " ", "  ", "   ", ", "};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::size_t bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>(seed >> 8) % bound;
  };
  for (int round = 0; round < 40000; ++round) {
    std::string value(Fronts[next(std::size(Fronts))]);
    const std::size_t wordCount = next(8);
    for (std::size_t k = 0; k < wordCount; ++k) {
      if (k > 0) {
        value += Separators[next(std::size(Separators))];
      }
      value += Words[next(std::size(Words))];
    }
    if (next(4) == 0) {
      value += Separators[next(std::size(Separators))];
    }
    Import.lineageLinked = next(2) == 0;
    const DateText searched = SearchedDateText(value);
    const Text defined = DefinedField(value);
    ASSERT_EQ(GedcomDateToText(value).View(), searched.View()) << '"' << value << '"';
    ASSERT_EQ(GedcomDateToField(value).View(), defined.View()) << '"' << value << '"';
    const WrittenDateLine line = WriteDateLineOf(value);
    ASSERT_EQ(line.written, line.defined) << '"' << value << '"';
  }
  Import.lineageLinked = false;
}

}  // namespace
}  // namespace kin::make
