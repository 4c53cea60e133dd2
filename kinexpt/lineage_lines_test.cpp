#include "kinexpt/lineage_lines.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "common/utf8_text.h"
#include "kinexpt/lineage_header.h"

namespace kin::expt {
namespace {

std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> lines;
  SplitLineageLine(
      line,
      [](std::string_view piece, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(piece);
      },
      &lines);
  return lines;
}

TEST(SplitLineageLine, PassesUtf8AndConvertsEveryOtherLineFromCodePage437) {
  EXPECT_EQ(Split("1 NAME Thomas /Ashdown/"), std::vector<std::string>{"1 NAME Thomas /Ashdown/"});
  EXPECT_EQ(Split("1 NAME J\xC3\xBCrgen /M\xC3\xBCller/"),
            std::vector<std::string>{"1 NAME J\xC3\xBCrgen /M\xC3\xBCller/"});
  // 129 is u with diaeresis in code page 437; one such byte makes the whole line 437.
  EXPECT_EQ(Split("1 NAME J\x81rgen /M\xC3\xBCller/"),
            std::vector<std::string>{"1 NAME J\xC3\xBCrgen /M\xE2\x94\x9C\xE2\x95\x9Dller/"});
}

// The header's fixed lines are written as they are, without the line rules: the rules give
// each back unchanged.
TEST(SplitLineageLine, GivesTheHeadersFixedLinesBackUnchanged) {
  for (const auto& lines : {std::span<const std::string_view>(HeaderSourceLines),
                            std::span<const std::string_view>(HeaderFormLines)}) {
    for (std::string_view line : lines) {
      SCOPED_TRACE(line);
      EXPECT_EQ(Split(line), std::vector<std::string>{std::string(line)});
    }
  }
}

// Joins a note and its CONC lines as a reader does.
std::string Joined(const std::vector<std::string>& lines, std::string_view concPrefix) {
  std::string text = lines.front().substr(7);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, concPrefix.size()), concPrefix);
    text += lines[i].substr(concPrefix.size());
  }
  return text;
}

TEST(SplitLineageLine, ContinuesALongNoteOnConcLinesBetweenCharactersThatAreNoBlanks) {
  // 248 letters of code page 437 become 496 bytes of UTF-8.
  const std::string value(248, '\x81');
  const std::vector<std::string> lines = Split("1 NOTE " + value);
  ASSERT_GE(lines.size(), 2u);
  std::string utf8;
  for (int i = 0; i < 248; ++i) {
    utf8 += "\xC3\xBC";
  }
  EXPECT_EQ(Joined(lines, "2 CONC "), utf8);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), LineageLineLimit);
    EXPECT_TRUE(IsValidUtf8(line));
  }
  // Words: no piece begins or ends with a blank.
  std::string words;
  for (int i = 0; i < 60; ++i) {
    words += "w\x81rd ";
  }
  const std::vector<std::string> wordLines = Split("2 CONT " + words.substr(0, 240));
  ASSERT_GE(wordLines.size(), 2u);
  for (std::size_t i = 0; i + 1 < wordLines.size(); ++i) {
    EXPECT_NE(wordLines[i].back(), ' ');
    EXPECT_NE(wordLines[i + 1][7], ' ');
    EXPECT_EQ(wordLines[i + 1].substr(0, 7), "2 CONC ");  // beside a CONT, not below it
  }
}

TEST(SplitLineageLine, CutsAnyOtherLongLineBetweenTwoCharacters) {
  const std::string value(200, '\x81');
  const std::vector<std::string> lines = Split("2 PLAC " + value);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0].size(), LineageLineLimit);
  EXPECT_GE(lines[0].size(), LineageLineLimit - 1);
  EXPECT_TRUE(IsValidUtf8(lines[0]));
}

std::vector<std::string> SplitKept(std::string_view line) {
  std::vector<std::string> lines;
  SplitKeptLine(
      line,
      [](std::string_view piece, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(piece);
      },
      &lines);
  return lines;
}

// A kept line of any tag and length goes on in CONC lines and loses nothing: joined again
// it is the line in UTF-8.
TEST(SplitKeptLine, ContinuesALineOfAnyTagAndLengthOnConcLines) {
  struct Case {
    std::string line;
    std::string concPrefix;
    std::string joined;
  };
  std::string words;
  std::string wordsUtf8;
  for (int i = 0; i < 120; ++i) {
    words += "w\x81rd ";
    wordsUtf8 += "w\xC3\xBCrd ";
  }
  words += "end";
  wordsUtf8 += "end";
  const std::string utf8Words = wordsUtf8;
  const Case cases[] = {
      {"2 PLAC " + words, "3 CONC ", "2 PLAC " + wordsUtf8},
      {"1 NOTE " + utf8Words, "2 CONC ", "1 NOTE " + utf8Words},
      {"0 @N1@ NOTE " + words, "1 CONC ", "0 @N1@ NOTE " + wordsUtf8},
      {"3 CONT " + words, "3 CONC ", "3 CONT " + wordsUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 12));
    const std::vector<std::string> lines = SplitKept(c.line);
    ASSERT_GE(lines.size(), 3u);
    std::string joined = lines.front();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), LineageLineLimit);
      EXPECT_TRUE(IsValidUtf8(lines[i]));
      if (i > 0) {
        ASSERT_EQ(lines[i].substr(0, c.concPrefix.size()), c.concPrefix);
        EXPECT_NE(lines[i][c.concPrefix.size()], ' ');
        EXPECT_NE(lines[i - 1].back(), ' ');
        joined += lines[i].substr(c.concPrefix.size());
      }
    }
    EXPECT_EQ(joined, c.joined);
  }
  // A line that fits is written as any other line.
  EXPECT_EQ(SplitKept("2 PEDI adopted"), Split("2 PEDI adopted"));
}

}  // namespace
}  // namespace kin::expt
