#include "kinexpt/kin_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_utils.h"
#include "kinexpt/export_state.h"

namespace kin::expt {
namespace {

TEST(SplitKinLine, TakesLevelDropsSecondCharacterAndSplitsAtFirstBlank) {
  struct Case {
    std::string_view line;
    char level;
    std::string_view rest, tag, value;
  };
  const Case cases[] = {
      {"0 INDI 00005", '0', "INDI 00005", "INDI", "00005"},
      {"0 FAM  00004", '0', "FAM  00004", "FAM", " 00004"},  // the blank after FAM stays
      {"1 SEX  M", '1', "SEX  M", "SEX", " M"},
      {"0 HEAD", '0', "HEAD", "HEAD", ""},
      {"2 DETL Old  Mill ", '2', "DETL Old  Mill ", "DETL", "Old  Mill "},
      {"1NAME X", '1', "AME X", "AME", "X"},  // the second character goes whatever it is
      {"1 ", '1', "", "", ""},
      {"0", '0', "", "", ""},
      {"3 DATE 1900", '3', "DATE 1900", "", ""},  // other levels get no tag or value
      {"* a comment", '*', "a comment", "", ""},
      {"1 NOTE M\xFCller", '1', "NOTE M\xFCller", "NOTE", "M\xFCller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetExportState();
    SplitKinLine(c.line);
    EXPECT_EQ(Export.level, c.level);
    EXPECT_EQ(Export.rest, c.rest);
    EXPECT_EQ(Export.tag, c.tag);
    EXPECT_EQ(Export.value, c.value);
  }
}

// The blank after a tag is looked for in the first four characters at once and then in the
// fifth; a tag of any other length goes the general way.
TEST(SplitKinLine, FindsTheFirstBlankAfterTagsOfEveryLength) {
  struct Case {
    std::string_view line, tag, value;
  };
  const Case cases[] = {
      {"1 A value", "A", "value"},
      {"1 AB value", "AB", "value"},
      {"1 ABC", "ABC", ""},
      {"1 ABCD", "ABCD", ""},
      {"1 ABCDE", "ABCDE", ""},
      {"1 ABCDE x", "ABCDE", "x"},
      {"1 FIRSTNAME Ann Mary", "FIRSTNAME", "Ann Mary"},
      {"1  SEX", "", "SEX"},  // a blank right after the dropped character: no tag
      {"1 A  B", "A", " B"},
      {"1 ABCD  ", "ABCD", " "},
      {"2 ADR3 a b", "ADR3", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetExportState();
    SplitKinLine(c.line);
    EXPECT_EQ(Export.level, c.line[0]);
    EXPECT_EQ(Export.rest, c.line.substr(2));
    EXPECT_EQ(Export.tag, c.tag);
    EXPECT_EQ(Export.value, c.value);
  }
}

// A line as read is the trimmed line, split the same way; a line of blanks is no line.
TEST(SplitReadKinLine, SplitsWhatTrimmingLeavesAndSkipsLinesOfBlanks) {
  const std::string_view lines[] = {
      "1 EVT1 ",
      "1 EVT1  \t ",
      "  1 SEX  M",
      "\t0 INDI 00001\r",
      "2 DETL Old  Mill  ",
      "1 SEX  M",
      "0 TRLR",
      "1 ",
      "0",
      "3 DATE 1900 ",
      "* a comment ",
      "1 FIRSTNAME Ann ",
      "1 NOTE \xFC ",
      " \x01 1 X Y",
  };
  for (std::string_view line : lines) {
    SCOPED_TRACE(line);
    ResetExportState();
    ASSERT_TRUE(SplitReadKinLine(line));
    const char level = Export.level;
    const std::string rest(Export.rest), tag(Export.tag), value(Export.value);
    ResetExportState();
    SplitKinLine(TrimmedView(line));
    EXPECT_EQ(level, Export.level);
    EXPECT_EQ(rest, Export.rest);
    EXPECT_EQ(tag, Export.tag);
    EXPECT_EQ(value, Export.value);
  }
  for (std::string_view blanks : {"", " ", "\t\t ", "\x01\x1A"}) {
    EXPECT_FALSE(SplitReadKinLine(blanks));
  }
}

}  // namespace
}  // namespace kin::expt
