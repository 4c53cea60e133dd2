#include "kinmake/gedcom_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/test_drive.h"

namespace kin::make {
namespace {

class GedcomReader : public testing::Test {
 protected:
  void SetUp() override {
    ResetImportState();
    ConsoleSetSilent(true);
  }
  void TearDown() override {
    CloseTextInput(Files.input);
    ConsoleSetSilent(false);
  }
};

// Every way a line splits: short, long and missing tags, a blank before the tag, values with
// and without at signs, identifiers of level-0 lines, and the cross-references read the
// plain way and the general way. Tag and value hold other bytes before each line, so a split
// that leaves any of them shows.
TEST_F(GedcomReader, SplitsLevelTagValueAndCrossReference) {
  struct Case {
    std::string_view line;
    bool lineageLinked;
    char level;
    std::string_view tag, value;
    std::int32_t referenceNumber;
  };
  const Case cases[] = {
      {"1 NAME Ann /Smith/", false, '1', "NAME", "Ann /Smith/", -1},
      {"2 DATE 1 JAN 1900", false, '2', "DATE", "1 JAN 1900", -1},
      {"1 BIRT", false, '1', "BIRT", "", -1},
      {"1 BIRT ", false, '1', "BIRT", "", -1},
      {"1 SEX M", false, '1', "SEX ", "M", -1},
      {"1 SEX", false, '1', "SEX ", "", -1},
      {"1 SEX  M", false, '1', "SEX ", " M", -1},
      {"1 BI T", false, '1', "BI  ", "T", -1},
      {"1 B TAIL", false, '1', "B   ", "TAIL", -1},
      {"1  NAME Ann", false, '1', "    ", "NAME Ann", -1},
      {"1XNAME Ann", false, '1', "NAME", "Ann", -1},
      {"1 ADDRESS Main St", false, '1', "ADDRESS", "Main St", -1},
      {"1 ABCDE", false, '1', "ABCDE", "", -1},
      {"1 NAMEX", false, '1', "NAMEX", "", -1},
      {"1\tNAME x", false, '1', "NAME", "x", -1},
      {"1 NA\tE x", false, '1', "NA\tE", "x", -1},
      {"1 EMAIL jo@example.org", false, '1', "EMAIL", "jo@example.org", -1},
      {"1 FAMS @F3@", false, '1', "FAMS", "00002", 2},
      {"1 FAMS @F1@", false, '1', "FAMS", "00000", 0},
      {"1 FAMC @F00012@", false, '1', "FAMC", "00011", 11},
      {"1 FAMC @F0012@", false, '1', "FAMC", "00011", 11},
      {"1 FAMC @F65535@", false, '1', "FAMC", "65534", 65534},
      {"1 FAMC @F65537@", false, '1', "FAMC", "00000", 0},  // the low 16 bits count
      {"1 FAMC @F123456@", false, '1', "FAMC", "57919", 57919},
      {"1 FAM @F7@", false, '1', "FAM ", "00006", 6},
      {"1 NOTE @N1@", false, '1', "NOTE", "00000", 0},
      {"0 @I1@ INDI", false, '0', "INDI", "00000", 0},
      {"0 @I12345@ INDI", false, '0', "INDI", "12344", 12344},
      {"0 @F2@ FAM", false, '0', "FAM ", "00001", 1},
      {"0 @I65535@ INDI", false, '0', "INDI", "65534", 65534},
      {"0 @I123456@ INDI", false, '0', "INDI", "57919", 57919},
      {"0 @F1@ FA", false, '0', "FA  ", "00000", 0},
      {"0 @I1@ INDIV", false, '0', "INDIV", "00000", 0},
      {"0 @I1@ A BC", false, '0', "A BC", "00000", 0},
      {"0 @I1@  FAM", false, '0', " FAM", "00000", 0},
      {"0 @I 1@ INDI", false, '0', "1@ INDI", "", -1},  // not a number
      {"0 @ 1@ INDI", false, '0', "1@ INDI", "", -1},
      {"0 @@12@ INDI", false, '0', "INDI", "00011", 11},
      {"0 X1@ INDI", false, '0', "INDI", "X1@", -1},
      {"0 HEAD", false, '0', "HEAD", "", -1},
      {"0 TRLR", false, '0', "TRLR", "", -1},
      {"9 ABCD x", false, '9', "ABCD", "x", -1},
      {"1 NOTE @N1@", true, '1', "NOTE", "@N1@", -1},
      {"1 SOUR @S2@", true, '1', "SOUR", "@S2@", -1},
      {"1 _UID @X@", true, '1', "_UID", "@X@", -1},
      {"1 FAMS @F3@", true, '1', "FAMS", "@F3@", -1},  // resolved by its identifier
      {"0 @N1@ NOTE", true, '0', "NOTE", "@N1@", -1},
      {"0 @S12@ SOUR", true, '0', "SOUR", "@S12@", -1},
      {"0 @X1@ _UID", true, '0', "_UID", "@X1@", -1},
      {"0 @F2@ FAM", true, '0', "FAM ", "@F2@", -1},
      {"1 FAMC @F65536@", false, '1', "FAMC", "65535", 65535},  // the last record number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Import.lineageLinked = c.lineageLinked;
    Import.tag = "ZZZZZZZZ";
    Import.value = "stale value of the line before";
    Import.referenceNumber = 99;
    Import.lineText = c.line;
    SplitGedcomLine();
    EXPECT_EQ(Import.level, c.level);
    EXPECT_EQ(Import.tag.View(), c.tag);
    EXPECT_EQ(Import.value.View(), c.value);
    EXPECT_EQ(Import.referenceNumber, c.referenceNumber);
  }
}

// The plain way reads a cross-reference's number and writes its five digits one lower at
// once: for every number a record can have, with and without leading zeros, and numbers
// beside them that it leaves to the general way, both ways must give the same.
TEST_F(GedcomReader, ReadsEveryPlainCrossReferenceAsTheGeneralWay) {
  const auto generalWay = [](const std::string& value) {
    Import.value.Assign(value);
    Import.referenceNumber = 99;
    ReadAnyCrossReference();
    return std::pair(std::string(Import.value.View()), Import.referenceNumber);
  };
  std::vector<std::string> values;
  for (std::uint32_t number = 0; number <= 100000; ++number) {
    values.push_back("@I" + std::to_string(number) + "@");
    if (number % 97 == 0) {
      values.push_back("@F00" + std::to_string(number) + "@");
    }
  }
  for (const std::string value : {"@I@", "@@", "@I0@", "@I00000@", "@I1a@", "@I/1@", "@I1:@"}) {
    values.push_back(value);
  }
  std::size_t plain = 0;
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    const auto expected = generalWay(value);
    Import.value.Assign(value);
    Import.referenceNumber = 99;
    ReadCrossReference();
    EXPECT_EQ(std::pair(std::string(Import.value.View()), Import.referenceNumber), expected);
    std::uint16_t number = 0;
    char digits[8];
    plain += ReadPlainCrossReference(value, number, digits) ? 1 : 0;
  }
  // Every number from 1 to 65535, and "@F00n@" for n of 97 to 970: a value of at most five
  // digits.
  EXPECT_EQ(plain, 65535u + 10u);
}

// Every short line of a few characters, whatever the bytes after its end in the text: the
// common split reads a word past the end of a line shorter than it, and must split each line
// as the general split does.
TEST_F(GedcomReader, SplitsEveryShortLineAsTheGeneralWay) {
  constexpr std::string_view Levels = "01 ";
  constexpr std::string_view Characters = "A @1\t";
  std::size_t lines = 0;
  for (std::size_t size = 0; size <= 7; ++size) {
    std::size_t combinations = Levels.size();
    for (std::size_t k = 1; k < size; ++k) {
      combinations *= Characters.size();
    }
    for (std::size_t code = 0; code < (size == 0 ? 1 : combinations); ++code) {
      std::string line;
      std::size_t rest = code;
      for (std::size_t k = 0; k < size; ++k) {
        const std::string_view from = k == 0 ? Levels : Characters;
        line += from[rest % from.size()];
        rest /= from.size();
      }
      for (const std::string_view after : {"        ", "ABCDEFGH"}) {
        SCOPED_TRACE(testing::Message() << "[" << line << "] then [" << after << "]");
        const auto split = [&](void (*how)()) {
          Import.lineText.Assign(std::string(line) + std::string(after));
          Import.lineText.Truncate(line.size());
          Import.tag = "ZZZZZZZZ";
          Import.value = "stale value of the line before";
          Import.referenceNumber = 99;
          Import.level = 'z';
          how();
          return std::tuple(Import.level, std::string(Import.tag.View()),
                            std::string(Import.value.View()), Import.referenceNumber);
        };
        const auto expected = split([] { SplitAnyLine(Import.lineText.View()); });
        EXPECT_EQ(split([] { SplitGedcomLine(); }), expected);
        ++lines;
      }
    }
  }
  EXPECT_GT(lines, 10000u);
}

TEST_F(GedcomReader, KeepsTagAndValueOfTheLineBeforeForAnEmptyLine) {
  Import.lineText = "1 FAMS @F3@";
  SplitGedcomLine();
  Import.lineText = "";
  SplitGedcomLine();
  EXPECT_EQ(Import.level, ' ');
  EXPECT_EQ(Import.tag.View(), "FAMS");
  EXPECT_EQ(Import.value.View(), "00002");
  EXPECT_EQ(Import.referenceNumber, 2);
}

// What ReadGedcomLine must give for each line: the line read, trimmed and split the general
// way, one line at a time.
struct SplitLine {
  std::string text;
  char level;
  std::string tag, value;
  std::int32_t referenceNumber;
  std::uint16_t lineNumber;
};

std::vector<SplitLine> ReadAllGedcomLines() {
  std::vector<SplitLine> lines;
  while (ReadGedcomLine()) {
    lines.push_back({std::string(Import.lineText.View()), Import.level,
                     std::string(Import.tag.View()), std::string(Import.value.View()),
                     Import.referenceNumber, Import.lineNumber});
  }
  return lines;
}

std::vector<SplitLine> SplitEachLine(const std::string& dosName) {
  TextInput file;
  EXPECT_EQ(OpenTextInput(file, dosName), 0);
  std::vector<SplitLine> lines;
  Text line;
  std::uint16_t number = 0;
  while (ReadTextLine(file, line)) {
    Import.lineText = TrimBlanks(line.View());
    SplitGedcomLine();
    lines.push_back({std::string(Import.lineText.View()), Import.level,
                     std::string(Import.tag.View()), std::string(Import.value.View()),
                     Import.referenceNumber, ++number});
  }
  CloseTextInput(file);
  return lines;
}

bool operator==(const SplitLine& a, const SplitLine& b) {
  return a.text == b.text && a.level == b.level && a.tag == b.tag && a.value == b.value &&
         a.referenceNumber == b.referenceNumber && a.lineNumber == b.lineNumber;
}

void PrintTo(const SplitLine& line, std::ostream* out) {
  *out << line.lineNumber << " [" << line.text << "] " << line.level << " [" << line.tag << "] ["
       << line.value << "] " << line.referenceNumber;
}

// Lines of every length around the reach of the short-line way, with blanks and tabs at both
// ends and every kind of line end, over more than one buffer, so that each line is read at
// many places relative to the end of a buffer block.
TEST_F(GedcomReader, ReadsEveryLineAsTheGeneralWaySplitsIt) {
  const std::string_view samples[] = {"0 @I1@ INDI",
                                      "1 NAME Ann /Smith/",
                                      "1 SEX F",
                                      "2 DATE 1 JAN 1900",
                                      "1 FAMS @F12@",
                                      "1 BIRT",
                                      "  1 NOTE lead",
                                      "1 NOTE trail \t",
                                      "\t2 CONT both ",
                                      "",
                                      "   ",
                                      "1 SEX"};
  const std::string_view ends[] = {"\r\n", "\n", "\r", "\n\r"};
  std::string bytes;
  std::size_t k = 0;
  while (bytes.size() < 3 * FileBufferSize) {
    const std::string_view sample = samples[k % std::size(samples)];
    std::string line(sample);
    if (k % 7 == 3) {
      // Long notes: from shorter than the reach of the short way to longer than a text.
      line = "1 NOTE " + std::string(k % 300, 'n');
    }
    bytes += line;
    bytes += ends[(k / 3) % std::size(ends)];
    ++k;
  }
  bytes += "1 NOTE last line without an end  ";
  TestDrive drive;
  drive.Write("LINES.GED", bytes);
  const std::vector<SplitLine> expected = SplitEachLine("C:\\LINES.GED");
  ResetImportState();
  ASSERT_EQ(OpenTextInput(Files.input, "C:\\LINES.GED"), 0);
  EXPECT_EQ(ReadAllGedcomLines(), expected);
  EXPECT_EQ(Import.linesRead, static_cast<std::uint16_t>(expected.size()));
}

// Code 26 ends the file right after a short line, within the bytes that the short way looks
// at; a line in a record that is passed over gets only its level.
TEST_F(GedcomReader, EndsAtCode26AndPassesOverLinesOfADroppedRecord) {
  TestDrive drive;
  drive.Write("END.GED", "0 HEAD\r\n1 SOUR x\r\n\x1a" + std::string(100, 'x') + "\r\n");
  ASSERT_EQ(OpenTextInput(Files.input, "C:\\END.GED"), 0);
  ASSERT_TRUE(ReadGedcomLine());
  Import.dropRecord = true;
  ASSERT_TRUE(ReadGedcomLine());
  EXPECT_EQ(Import.lineText.View(), "1 SOUR x");
  EXPECT_EQ(Import.level, '1');
  EXPECT_EQ(Import.tag.View(), "HEAD");
  EXPECT_FALSE(ReadGedcomLine());
  EXPECT_EQ(Import.linesRead, 2);
}

}  // namespace
}  // namespace kin::make
