#include "kinmake/joined_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_drive.h"

namespace kin::make {
namespace {

JoinedLine Line;  // too large for the stack of a test

std::vector<std::string> JoinedLines(const std::string& bytes,
                                     GedcomCharSet charSet = GedcomCharSet::Cp437) {
  TestDrive drive;
  drive.Write("in.ged", bytes);
  TextInput input;
  EXPECT_EQ(OpenTextInput(input, "IN.GED"), 0);
  JoinedLineSource source;
  StartJoinedLines(source, input, charSet);
  std::vector<std::string> lines;
  while (ReadJoinedLine(source, Line)) {
    lines.emplace_back(Line.View());
  }
  CloseTextInput(input);
  return lines;
}

TEST(ReadJoinedLine, JoinsTheConcLinesThatContinueALine) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Below the line, beside a CONT line, beside a level-1 line, in a note record.
      {"1 NOTE abc\n2 CONC def\n2 CONT ghi\n2 CONC  jkl\n", {"1 NOTE abcdef", "2 CONT ghi jkl"}},
      {"1 NOTE abc\n1 CONC def\n", {"1 NOTE abcdef"}},
      {"0 @N1@ NOTE abc \n1 CONC def\n1 CONC\n", {"0 @N1@ NOTE abc def"}},
      // A line that ends at its tag takes the CONC text as its value.
      {"0 @N1@ NOTE\n1 CONC abc\n", {"0 @N1@ NOTE abc"}},
      {"1 NOTE\n2 CONC\n2 CONC abc\n", {"1 NOTE abc"}},
      // A blank at the end of a line that goes on is kept; at the end of the whole line not.
      {"  1 NOTE word \r\n   2 CONC next  \r\n1 SEX M", {"1 NOTE word next", "1 SEX M"}},
      // No CONC at another level, a CONC that is the start of another tag, or after level 0.
      {"1 NOTE a\n3 CONC b\n", {"1 NOTE a", "3 CONC b"}},
      {"1 NOTE a\n2 CONCX b\n", {"1 NOTE a", "2 CONCX b"}},
      {"0 HEAD\n0 CONC b\n", {"0 HEAD", "0 CONC b"}},
      {"\n2 CONC b\n", {"", "2 CONC b"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.bytes);
    EXPECT_EQ(JoinedLines(each.bytes), each.lines);
  }
}

TEST(ReadJoinedLine, KeepsALongLineAndLongConcLinesWhole) {
  const std::string words(600, 'w');
  const std::vector<std::string> lines =
      JoinedLines("1 NOTE " + words + "\n2 CONC " + words + "\n1 SEX F\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1 NOTE " + words + words);
  EXPECT_EQ(lines[1], "1 SEX F");
}

TEST(ReadJoinedLine, GoesOnWithAConcLineOfItsOwnWhereTheJoinedLineIsFull) {
  std::string bytes = "1 NOTE start";
  std::string text = "start";
  for (int i = 0; i < 200; ++i) {
    const std::string piece(250, static_cast<char>('a' + i % 26));
    bytes += "\n2 CONC " + piece;
    text += piece;
  }
  bytes += "\n1 SEX M\n";
  const std::vector<std::string> lines = JoinedLines(bytes);
  ASSERT_GE(lines.size(), 3u);
  std::string joined = lines[0].substr(7);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    ASSERT_EQ(lines[i].substr(0, 7), "2 CONC ");
    joined += lines[i].substr(7);
  }
  EXPECT_LE(lines[0].size(), JoinedLineCapacity);
  EXPECT_EQ(joined, text);
  EXPECT_EQ(lines.back(), "1 SEX M");
}

TEST(JoinedValue, IsWhatFollowsTheTagAndTheIdentifier) {
  EXPECT_EQ(JoinedValue("1 NOTE some text"), "some text");
  EXPECT_EQ(JoinedValue("1 NOTE @N1@"), "@N1@");
  EXPECT_EQ(JoinedValue("0 @N1@ NOTE first line"), "first line");
  EXPECT_EQ(JoinedValue("0 @N1@ NOTE"), "");
  EXPECT_EQ(JoinedValue("2 CONT"), "");
}

// Blanks and tabs between the parts of a line, as older programs wrote them, are read as
// one blank; a value keeps its own.
TEST(TidyFieldBlanks, LeavesOneBlankBetweenTheParts) {
  const std::pair<std::string, std::string> cases[] = {
      {"1   NAME Edward /Wettin/", "1 NAME Edward /Wettin/"},
      {"0   @I1@   INDI", "0 @I1@ INDI"},
      {"1\tSEX\tM", "1 SEX M"},
      {"1 NOTE   two  blanks  inside", "1 NOTE two  blanks  inside"},
      {"2  CONT   indented", "2 CONT   indented"},
      {"2 CONC  more", "2 CONC  more"},
      {"1 FAMS   @F1@", "1 FAMS @F1@"},
      {"0 HEAD", "0 HEAD"},
      {"1   BIRT", "1 BIRT"},
      {"1 SEX   ", "1 SEX "},  // the decoder may hold back the value's last letter
      {"1   ", "1 "},
      {"0 @I1@", "0 @I1@"},
      {"0 @I1@ ", "0 @I1@ "},
      {"0 @I1@  INDI", "0 @I1@ INDI"},
      {"1 BIRT ", "1 BIRT "},
      {"1 NOTE \tx", "1 NOTE x"},
      {"0 @N1@ NOTE text", "0 @N1@ NOTE text"},
      {"1 NAME Ann /Lee/", "1 NAME Ann /Lee/"},
      {"1 EMAIL jo@example.org", "1 EMAIL jo@example.org"},
  };
  for (const auto& [line, tidy] : cases) {
    std::string chars = line;
    chars.resize(TidyFieldBlanks(chars.data(), chars.size()));
    EXPECT_EQ(chars, tidy) << line;
  }
  // And as read: a CONC line with blanks after its level joins its line.
  EXPECT_EQ(JoinedLines("1   NOTE abc\n2   CONC def\n1 SEX   U\n1 BIRT  \n"),
            (std::vector<std::string>{"1 NOTE abcdef", "1 SEX U", "1 BIRT"}));
  // UTF-8 holds a letter back until it knows that no combining mark follows it.
  EXPECT_EQ(JoinedLines("1 SEX U\n1   NAME Zo\xC3\xAB /L/\n", GedcomCharSet::Utf8),
            (std::vector<std::string>{"1 SEX U", "1 NAME Zo\x89 /L/"}));
}

}  // namespace
}  // namespace kin::make
