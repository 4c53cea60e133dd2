/*
 * Checks the command-line split, the path and file helpers and the date text against known
 * results. The split tests go through SplitOf, which splits a line and reads it back through the
 * public functions, so they compare what a program would see. The file tests each set up a
 * TestDrive and name their files in DOS form. CopyStatus is shared by all copies, so it is checked
 * before the next one.
 */
#include "common/program_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_drive.h"

namespace kin {
namespace {

struct Split {
  // Owned copies, so a result still stands after later lines have been split.
  std::vector<std::string> words;
  std::string switches;
};

Split SplitOf(std::vector<std::string_view> arguments) {
  SplitCommandLine(arguments);
  Split result;
  for (int k = 1; k <= ParamWordCount(); ++k) {
    result.words.emplace_back(ParamWord(static_cast<std::uint8_t>(k)).View());
  }
  for (int k = 1; k <= SwitchCount(); ++k) {
    const char letter = SwitchLetter(static_cast<std::uint8_t>(k));
    result.switches += letter == '\0' ? '0' : letter;  // NUL shown as 0
  }
  return result;
}

TEST(SplitCommandLine, SeparatesWordsAndSwitchesAsTyped) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string> words;
    std::string switches;
  };
  // A-B.GED alone gives no word: the hyphen opens a switch, the end of the line closes that switch
  // and not the word, and the A already stored is never counted.
  const Case cases[] = {
      {{}, {}, ""},
      {{"IN.GED", "OUT.KIN", "/N"}, {"IN.GED", "OUT.KIN"}, "N"},
      {{"/N", "IN.GED", "OUT.KIN"}, {"IN.GED", "OUT.KIN"}, "N"},
      {{"/N/B"}, {}, "NB"},
      {{"/N", "-B"}, {}, "NB"},
      {{"-N/B"}, {}, "NB"},
      {{"/NB"}, {}, "B"},
      {{"/", "X"}, {"X"}, "0"},
      {{"/"}, {}, "0"},
      {{"//N"}, {}, "0N"},
      {{"\"MY", "FILE.GED\""}, {"MY FILE.GED"}, ""},
      {{"'A-B.GED'"}, {"A-B.GED"}, ""},
      {{"\"A'"}, {"A"}, ""},  // either quote closes the other
      {{"A-B.GED"}, {}, "D"},
      {{"A-B.GED", "OUT.KIN"}, {"AOUT.KIN"}, "D"},
      {{"/n", "/x"}, {}, "nx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : std::string(c.arguments[0]));
    const Split split = SplitOf(c.arguments);
    EXPECT_EQ(split.words, c.words);
    EXPECT_EQ(split.switches, c.switches);
    EXPECT_FALSE(CommandLineTooLong());
  }
}

TEST(SplitCommandLine, CountsButDoesNotStoreAnEleventhWordAndFlagsALongLine) {
  // Joined, these take 57 characters (24 for the words, 33 for the switches), so the limit of ten
  // is passed without reaching the limit of 80.
  SplitOf({"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
           "/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i", "/j", "/k"});
  EXPECT_EQ(ParamWordCount(), 11);
  EXPECT_EQ(ParamWord(10).View(), "10");
  EXPECT_EQ(ParamWord(11).View(), "");
  EXPECT_EQ(SwitchCount(), 11);
  EXPECT_EQ(SwitchLetter(10), 'j');
  EXPECT_EQ(SwitchLetter(11), '\0');
  EXPECT_EQ(ParamWord(0).View(), "");
  EXPECT_EQ(SwitchLetter(0), '\0');
  EXPECT_FALSE(CommandLineTooLong());

  const std::string longName(79, 'A');
  SplitOf({longName});
  EXPECT_FALSE(CommandLineTooLong());  // one blank and 79 characters: exactly 80
  // One blank, 79 letters, another blank and B make 82.
  SplitOf({longName, "B"});
  EXPECT_TRUE(CommandLineTooLong());
  EXPECT_EQ(ParamWord(1).View(), longName);
  EXPECT_EQ(ParamWordCount(), 1);  // the cut line lost the second word
}

// A line split again right after another one is taken from the split kept of it: switching
// between lines, and between lines that join alike but one is too long, gives what a
// fresh split gives.
TEST(SplitCommandLine, GivesTheSameSplitWhenLinesTakeTurns) {
  const std::string longName(79, 'A');
  // IN.KIN OUT.GED as a single argument joins to the same line as the two separate ones, so it has
  // to split the same way.
  const std::vector<std::vector<std::string_view>> lines = {{"IN.KIN", "OUT.GED"},
                                                            {"IN.KIN", "OUT.GED", "/G"},
                                                            {"IN.KIN", "OUT.GED"},
                                                            {"IN.KIN OUT.GED"},
                                                            {"IN.KIN", "OUT.GED"},
                                                            {longName, "B"},
                                                            {longName},
                                                            {longName, "B"},
                                                            {},
                                                            {"/N", "X"},
                                                            {},
                                                            {"/N", "X"}};
  std::vector<Split> fresh;
  for (const auto& line : lines) {
    // Two lines are kept, so two others in between push out every line of the table, and the split
    // that follows is a new one.
    SplitOf({"reset"});
    SplitOf({"other"});
    fresh.push_back(SplitOf(line));
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      const Split split = SplitOf(lines[i]);
      EXPECT_EQ(split.words, fresh[i].words);
      EXPECT_EQ(split.switches, fresh[i].switches);
      // Rows 5 and 7 are the 82-character line; row 6 keeps the same 80 characters but is not too
      // long.
      EXPECT_EQ(CommandLineTooLong(), i == 5 || i == 7);
    }
  }
}

TEST(FullPath, TrimsExpandsAndDropsAClosingBackslash) {
  TestDrive drive;
  // Gives relative names a directory other than the root to expand against.
  drive.ChangeTo("work");
  EXPECT_EQ(FullPath("  c:\\gen\\in.ged  ").View(), "C:\\GEN\\IN.GED");
  EXPECT_EQ(FullPath("C:\\").View(), "C:\\");
  EXPECT_EQ(FullPath("C:\\GEN\\").View(), "C:\\GEN");
  EXPECT_EQ(FullPath("family.ged").View(), "C:\\WORK\\FAMILY.GED");
  EXPECT_EQ(ExpandPath("gen\\").View(), "C:\\WORK\\GEN\\");
}

TEST(FileExists, IsTrueOnlyForExistingFiles) {
  TestDrive drive;
  // Written in mixed case and looked up in capitals and in small letters, to show that case does
  // not matter.
  drive.Write("Family.GED", "0 HEAD\r\n");
  std::filesystem::create_directories(drive.Path("DIR"));
  EXPECT_TRUE(FileExists("FAMILY.GED"));
  EXPECT_TRUE(FileExists("C:\\family.ged"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("DIR"));
  EXPECT_FALSE(FileExists("MISSING.GED"));
}

TEST(CopyFile, CopiesBytesAndReportsEachFailureInItsStatus) {
  TestDrive drive;
  // These 5007 bytes need more than two of CopyFile's 2048-byte blocks, and the 0x1A, the DOS
  // end-of-file mark, must not stop the copy before the tail.
  const std::string bytes = std::string(5000, 'x') + "\r\n\x1a" + "tail";
  drive.Write("LORENOTE.TMP", bytes);
  EXPECT_TRUE(CopyFile("LORENOTE.TMP", "@F1@.TXT"));
  EXPECT_EQ(CopyStatus, CopyOk);
  EXPECT_EQ(drive.Read("@F1@.TXT"), bytes);

  EXPECT_FALSE(CopyFile("MISSING.TMP", "NEW.TXT"));
  EXPECT_EQ(CopyStatus, CopyOpenFailed);
  // The failed open of the source must not have created the destination.
  EXPECT_FALSE(std::filesystem::exists(drive.Path("NEW.TXT")));

  // A directory of that name makes creating the destination fail after the source has opened, the
  // other way to the same status.
  std::filesystem::create_directories(drive.Path("@F2@.TXT"));
  EXPECT_FALSE(CopyFile("LORENOTE.TMP", "@F2@.TXT"));
  EXPECT_EQ(CopyStatus, CopyOpenFailed);

  {
    // 4096 is two full blocks, so the write of the third comes up short. The inner scope keeps the
    // limit to this one copy.
    const FileSizeLimit full(4096);
    EXPECT_FALSE(CopyFile("LORENOTE.TMP", "@F3@.TXT"));
  }
  EXPECT_EQ(CopyStatus, CopyWrittenShort);
}

TEST(TodayText, IsMonthDayYearWithLeadingZeros) {
  ::setenv("KIN_TODAY", "1996-12-09", 1);
  // KIN_TODAY gives the date year first; the text puts the month first.
  EXPECT_EQ(TodayText().View(), "12-09-1996");
  ::setenv("KIN_TODAY", "1996-03-05", 1);
  EXPECT_EQ(TodayText().View(), "03-05-1996");
  ::unsetenv("KIN_TODAY");
  // Without the variable the text depends on the day of the run, so only its length can be
  // checked.
  EXPECT_EQ(TodayText().Size(), 10u);
}

}  // namespace
}  // namespace kin
