#include "kinmake/record_text_files.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kinformat/record_text_file.h"
#include "kinmake/import_state.h"
#include "platform/files.h"
#include "platform/test_drive.h"

namespace kin::make {
namespace {

// The name a record takes is the name its number forms, in any folder of the individuals,
// one cut at 255 characters too, and again after that folder changed.
TEST(UseRecordTextFile, NamesTheFileItsNumberForms) {
  ResetImportState();
  const std::string longFolder = "C:\\" + std::string(240, 'D');
  for (std::string_view folder : {"C:\\", "C:\\GEN", longFolder.c_str(), "C:\\GEN\\SUB", "C:\\"}) {
    Import.textDirectory = folder;
    for (std::uint16_t number : {0, 1, 9, 10, 12345, 65535}) {
      SCOPED_TRACE(std::string(folder) + " " + std::to_string(number));
      UseRecordTextFile(RecordKind::Individual, number);
      EXPECT_EQ(Import.textFileName.View(), IndividualTextFileName(folder, number).View());
      EXPECT_EQ(Import.textFileKind, RecordKind::Individual);
      EXPECT_EQ(Import.textFileNumber, number);
      UseRecordTextFile(RecordKind::Family, number);
      EXPECT_EQ(Import.textFileName.View(), FamilyTextFileName(number).View());
      EXPECT_EQ(Import.textFileKind, RecordKind::Family);
    }
  }
}

// Records of both kinds, one after the other in folders that change between them, each write
// a line: every line lands in the file its record names, in that record's folder.
TEST(WriteRecordTextLine, WritesIntoTheFileOfTheRecordsOwnFolder) {
  TestDrive drive;
  drive.Write("GEN/SUB/keep", "");
  struct Step {
    std::string_view folder;
    RecordKind kind;
    std::uint16_t number;
    std::string_view file;  // on the test drive
  };
  const Step steps[] = {
      {"C:\\GEN", RecordKind::Individual, 1, "GEN/PER00001.TXT"},
      {"C:\\GEN", RecordKind::Family, 1, "MAR00001.TXT"},
      {"C:\\GEN", RecordKind::Individual, 2, "GEN/PER00002.TXT"},
      {"C:\\GEN\\SUB", RecordKind::Individual, 3, "GEN/SUB/PER00003.TXT"},
      {"C:\\", RecordKind::Individual, 4, "PER00004.TXT"},
      {"C:\\", RecordKind::Family, 2, "MAR00002.TXT"},
      {"C:\\GEN", RecordKind::Individual, 65535, "GEN/PER65535.TXT"},
  };
  ResetImportState();
  Import.firstPass = true;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.file));
    CloseTextFile();
    Import.textDirectory = step.folder;
    UseRecordTextFile(step.kind, step.number);
    const std::string line = "1 NOTE of " + std::string(step.file);
    WriteRecordTextLine(line);
    CloseTextFile();
    EXPECT_EQ(drive.Read(std::string(step.file)), line + "\r\n");
  }
  EXPECT_EQ(Import.textFiles, std::size(steps));
  ResetImportState();
}

// A line handed on in pieces lands in the record's text file as the line made of them would,
// cut at 255 characters, and marks the file as carrying a field alike.
TEST(WriteRecordTextPieces, WritesAndMarksAsTheWholeLine) {
  struct Case {
    std::string_view first, second, third;
  };
  const std::string longValue(300, 'v');
  const Case cases[] = {
      {"1 NOTE ", "", "plain note"},     {"1 NOTE ", "AKA  - ", "Bob"},
      {"1", " OCCU ", "FOOT - sailor"},  {"1 NOTE ", "", longValue},
      {"1 NOTE ", "BIRT - ", longValue}, {"", "", ""},
  };
  TestDrive drive;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + std::string(c.second) + std::string(c.third));
    std::string files[2];
    bool carrying[2] = {};
    for (int way = 0; way < 2; ++way) {
      ResetImportState();
      Import.firstPass = true;
      Import.textDirectory = "C:\\";
      UseRecordTextFile(RecordKind::Individual, 7);
      if (way == 0) {
        std::string line = std::string(c.first) + std::string(c.second) + std::string(c.third);
        WriteRecordTextLine(std::string_view(line).substr(0, Text::Capacity));
      } else {
        WriteRecordTextPieces({c.first, c.second, c.third});
      }
      CloseTextFile();
      files[way] = drive.Read("PER00007.TXT");
      carrying[way] = CarryingFilesOf(RecordKind::Individual).test(7);
      EXPECT_TRUE(CreatedFilesOf(RecordKind::Individual).test(7));
      EXPECT_EQ(Import.textFiles, 1);
    }
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(carrying[1], carrying[0]);
  }
  ResetImportState();
}

}  // namespace
}  // namespace kin::make
