#include "kinmake/driver.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/program_env.h"
#include "kinmake/import_state.h"
#include "kinmake/record_text_files.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/folder_locks.h"
#include "platform/test_drive.h"

namespace kin::make {
namespace {

void RunOn(std::string_view input, std::string_view output) {
  const std::array<std::string_view, 2> arguments = {input, output};
  SplitCommandLine(arguments);
  EXPECT_EQ(RunKinmake(), 0);
}

// A run inside the same process starts afresh: nothing of the run before (the text files
// it created, its counters, its record state) reaches the next one.
TEST(RunKinmake, StartsEveryRunFromTheStartValues) {
  TestDrive drive;
  ConsoleSetSilent(true);
  drive.Write("A.GED",
              "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Ann /A/\r\n0 @I2@ INDI\r\n1 NOTE kept\r\n"
              "0 @F1@ FAM\r\n1 NOTE family\r\n0 TRLR\r\n");
  drive.Write("B.GED", "0 HEAD\r\n0 @I1@ INDI\r\n0 @I2@ INDI\r\n0 @F1@ FAM\r\n0 TRLR\r\n");
  RunOn("A.GED", "A.KIN");
  RunOn("B.GED", "B.KIN");
  ConsoleSetSilent(false);

  EXPECT_EQ(drive.Read("A.KIN"),
            "0 HEAD \r\n0 INDI 00000\r\n1 FIRS Ann\r\n1 LAST A\r\n0 INDI 00001\r\n"
            "1 FILE C:\\PER00001.TXT\r\n0 FAM  00000\r\n1 FILE MAR00000.TXT\r\n0 TRLR\r\n");
  // The files that the first run left are not this run's: they are not named, read or deleted.
  EXPECT_EQ(drive.Read("B.KIN"),
            "0 HEAD \r\n0 INDI 00000\r\n0 INDI 00001\r\n0 FAM  00000\r\n0 TRLR\r\n");
  EXPECT_EQ(drive.Read("PER00001.TXT"), "1 NOTE kept\r\n");
  EXPECT_EQ(drive.Read("MAR00000.TXT"), "1 NOTE family\r\n");
}

// The figures of the summary are 16-bit counts: past 65535 they start again at 0.
TEST(RunKinmake, CountsLinesAndRecordsInSixteenBits) {
  TestDrive drive;
  ConsoleSetSilent(true);
  std::string gedcom = "0 HEAD\r\n0 @I65535@ INDI\r\n";
  for (int i = 0; i < 65536; ++i) {
    gedcom += "1 SEX M\r\n";
  }
  gedcom += "0 @I65536@ INDI\r\n0 TRLR\r\n";
  drive.Write("BIG.GED", gedcom);
  RunOn("BIG.GED", "BIG.KIN");
  ConsoleSetSilent(false);

  // 65,540 lines read and 196,608 written (65,534 placeholders of two lines each, two
  // record lines, the sex lines, HEAD and TRLR); 65,536 persons, as many as a KIN file holds.
  EXPECT_EQ(Import.linesRead, 4);
  EXPECT_EQ(Import.linesWritten, 0);
  EXPECT_EQ(Import.persons, 0);
  const std::string end = "1 SEX  M\r\n0 INDI 65535\r\n0 TRLR\r\n";
  const std::string kin = drive.Read("BIG.KIN");
  ASSERT_GE(kin.size(), end.size());
  EXPECT_EQ(kin.substr(kin.size() - end.size()), end);
}

// Both passes over C:\IN.GED into C:\IN.KIN with the individuals' text files in C:\, as
// a run makes them, and `between` done by hand after the first; the KIN file.
template <typename Between>
std::string ConvertWithChangesBetweenPasses(const TestDrive& drive, Between between) {
  ConsoleSetSilent(true);
  ResetImportState();
  Import.inputName = "C:\\IN.GED";
  Import.textDirectory = "C:\\";
  EXPECT_EQ(OpenTextInput(Files.input, Import.inputName.View()), 0);
  EXPECT_EQ(CreateTextOutput(Files.output, "C:\\IN.KIN"), 0);
  Import.firstPass = true;
  ConvertPass();
  CloseTextFile();
  between();
  EXPECT_EQ(CloseTextInput(Files.input), 0);
  EXPECT_EQ(OpenTextInput(Files.input, Import.inputName.View()), 0);
  Import.firstPass = false;
  ConvertPass();
  EXPECT_EQ(CloseTextInput(Files.input), 0);
  EXPECT_EQ(CloseTextOutput(Files.output), 0);
  ConsoleSetSilent(false);
  return drive.Read("IN.KIN");
}

// A text file that the first pass wrote and that is gone by the second (removed by hand in
// between) is passed over like a record without notes; the run goes on.
TEST(ConvertPass, PassesOverATextFileGoneBeforeTheSecondPass) {
  TestDrive drive;
  drive.Write("IN.GED",
              "0 HEAD\r\n0 @I1@ INDI\r\n1 NOTE AKA  - Ann\r\n1 NOTE kept\r\n0 @I2@ INDI\r\n"
              "1 NOTE plain\r\n0 TRLR\r\n");
  const std::string kin = ConvertWithChangesBetweenPasses(drive, [&drive] {
    // One file that is read back for carried fields, one that is only named.
    EXPECT_TRUE(std::filesystem::remove(drive.Path("PER00000.TXT")));
    EXPECT_TRUE(std::filesystem::remove(drive.Path("PER00001.TXT")));
  });
  EXPECT_EQ(kin, "0 HEAD \r\n0 INDI 00000\r\n0 INDI 00001\r\n0 TRLR\r\n");
}

// What the second pass finds of the text files the first wrote, after changes by hand in
// between: the same whether the run holds the lock of their folder (one listing answers for
// most files) or not (each file is looked at).
TEST(ConvertPass, FindsTheTextFilesLeftTheSameWithAndWithoutTheFoldersLock) {
  auto run = [](bool locked) {
    TestDrive drive;
    std::string ged = "0 HEAD\r\n";
    for (int i = 1; i <= 7; ++i) {
      ged += "0 @I" + std::to_string(i) + "@ INDI\r\n1 NOTE plain\r\n";
    }
    drive.Write("IN.GED", ged + "0 TRLR\r\n");
    Text busy;
    if (locked) {
      EXPECT_TRUE(LockFolders({"C:\\"}, busy));
    }
    std::string kin = ConvertWithChangesBetweenPasses(drive, [&drive] {
      namespace fs = std::filesystem;
      // PER00000.TXT stays; 1 goes; 2 becomes a folder; 3 is spelled in lower case; 4 is a
      // link to 0 and 5 a link to nothing; 6 stays.
      fs::remove(drive.Path("PER00001.TXT"));
      fs::remove(drive.Path("PER00002.TXT"));
      fs::create_directory(drive.Path("PER00002.TXT"));
      fs::rename(drive.Path("PER00003.TXT"), drive.Path("per00003.txt"));
      fs::remove(drive.Path("PER00004.TXT"));
      fs::create_symlink(drive.Path("PER00000.TXT"), drive.Path("PER00004.TXT"));
      fs::remove(drive.Path("PER00005.TXT"));
      fs::create_symlink(drive.Path("NONE.TXT"), drive.Path("PER00005.TXT"));
    });
    UnlockFolders();
    return kin;
  };
  const std::string unlocked = run(false);
  EXPECT_EQ(run(true), unlocked);
  EXPECT_EQ(unlocked,
            "0 HEAD \r\n0 INDI 00000\r\n1 FILE C:\\PER00000.TXT\r\n0 INDI 00001\r\n"
            "0 INDI 00002\r\n0 INDI 00003\r\n0 INDI 00004\r\n1 FILE C:\\PER00004.TXT\r\n"
            "0 INDI 00005\r\n0 INDI 00006\r\n1 FILE C:\\PER00006.TXT\r\n0 TRLR\r\n");
}

}  // namespace
}  // namespace kin::make
