#include "kinexpt/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/exit_status.h"
#include "common/program_env.h"
#include "kinexpt/records.h"
#include "platform/console.h"

namespace kin::expt {
namespace {

// A fresh folder mapped as drive C: and made the working folder.
class KinexptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_ = std::filesystem::temp_directory_path() / ("kinexpt-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(drive_);
    std::filesystem::create_directories(drive_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(drive_);
    ::setenv("KIN_DRIVE_C", drive_.c_str(), 1);
    ConsoleSetSilent(true);
  }
  void TearDown() override {
    ConsoleSetSilent(false);
    std::filesystem::current_path(previous_);
    ::unsetenv("KIN_DRIVE_C");
    std::filesystem::remove_all(drive_);
  }

  void WriteFile(std::string_view name, const std::string& bytes) {
    std::ofstream file(drive_ / name, std::ios::binary);
    file << bytes;
  }
  std::string ReadFile(std::string_view name) {
    std::ifstream file(drive_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  bool Exists(std::string_view name) { return std::filesystem::exists(drive_ / name); }

  static int Run(std::initializer_list<std::string_view> arguments) {
    SplitCommandLine(std::span<const std::string_view>(arguments.begin(), arguments.size()));
    return RunKinexpt();
  }

  std::filesystem::path drive_;
  std::filesystem::path previous_;
};

// One process may run the program again and again (a fuzzer does): nothing of a run,
// neither its switches nor its record state, may reach the next.
TEST_F(KinexptRun, StartsEveryRunFromTheStartValues) {
  WriteFile("FAMILY.KIN",
            "0 HEAD\r\n1 DEST KP\r\n0 INDI 00000\r\n1 FIRS Ann\r\n1 NOTE hers\r\n"
            "0 FAM  00000\r\n1 NOTE theirs\r\n1 EVT1\r\n0 TRLR\r\n");
  EXPECT_EQ(Run({"/B", "/N", "FAMILY"}), 0);
  EXPECT_EQ(Run({"FAMILY"}), 0);
  EXPECT_EQ(ReadFile("FAMILY.GED"),
            "0 HEAD \r\n1 DEST PAF\r\n0 @I1@ INDI\r\n1 NAME Ann\r\n1 NOTE NOTE - hers\r\n"
            "0 @F1@ FAM\r\n1 MARR\r\n0 TRLR \r\n");
  EXPECT_EQ(ReadFile("@F1@.TXT"), "1 NOTE NOTE - theirs\r\n");
  EXPECT_FALSE(Exists("LORENOTE.TMP"));
}

// An identifier is the record number plus one, with no wrap: every count of digits, -1 to 0
// and 65535 to 65536, in record lines and in links.
TEST_F(KinexptRun, WritesIdentifiersOfEveryDigitCount) {
  WriteFile("FAMILY.KIN",
            "0 HEAD\r\n0 INDI 00000\r\n1 MREC 00008\r\n1 PREC 9\r\n0 INDI 00098\r\n"
            "1 MREC  0099\r\n0 INDI 00999\r\n1 MREC 09998\r\n1 PREC 09999\r\n0 INDI 65534\r\n"
            "1 MREC 65535\r\n1 PREC -1\r\n0 INDI 65535\r\n0 INDI -1\r\n0 FAM  00008\r\n"
            "1 HUSB 00000\r\n1 WIFE 00098\r\n1 CHIL 00999\r\n1 CHIL 65534\r\n1 CHIL 65535\r\n"
            "1 CHIL -1\r\n0 FAM  65535\r\n0 TRLR\r\n");
  EXPECT_EQ(Run({"FAMILY"}), 0);
  EXPECT_EQ(ReadFile("FAMILY.GED"),
            "0 HEAD \r\n0 @I1@ INDI\r\n1 FAMS @F9@\r\n1 FAMC @F10@\r\n0 @I99@ INDI\r\n"
            "1 FAMS @F100@\r\n0 @I1000@ INDI\r\n1 FAMS @F9999@\r\n1 FAMC @F10000@\r\n"
            "0 @I65535@ INDI\r\n1 FAMS @F65536@\r\n1 FAMC @F0@\r\n0 @I65536@ INDI\r\n"
            "0 @I0@ INDI\r\n0 @F9@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I99@\r\n1 CHIL @I1000@\r\n"
            "1 CHIL @I65535@\r\n1 CHIL @I65536@\r\n1 CHIL @I0@\r\n0 @F65536@ FAM\r\n"
            "0 TRLR \r\n");
}

// Five characters are read as a word of digits when they are all digits: values that
// nearly are give the identifiers the general reader gives, in record lines and in links.
TEST_F(KinexptRun, ReadsFiveCharacterNumbersAsTheGeneralReaderDoes) {
  const std::string_view values[] = {
      "00000",
      "00009",
      "12345",
      "65534",
      "0000/",
      "0000:",
      "/0000",
      ":0000",
      "000\xB0"
      "1",
      "\x80"
      "0001",
      "0 001",
      "00 01",
      "+0001",
      "-0001",
      "0001",
      "000001",
      "1234A",
      "A1234",
  };
  for (std::string_view value : values) {
    SCOPED_TRACE(value);
    const std::string text(value);
    WriteFile("FAMILY.KIN", "0 HEAD\r\n0 INDI " + text + "\r\n1 MREC " + text + "\r\n0 TRLR\r\n");
    EXPECT_EQ(Run({"FAMILY"}), 0);
    const std::string number(NextNumberText(StrippedNumber(value)).View());
    EXPECT_EQ(ReadFile("FAMILY.GED"),
              "0 HEAD \r\n0 @I" + number + "@ INDI\r\n1 FAMS @F" + number + "@\r\n0 TRLR \r\n");
  }
}

// A number beyond 65535, below -1 or too long to be read has no identifier of its own: the
// run stops in a record line and in a link, and no GEDCOM file is left.
TEST_F(KinexptRun, StopsAtNumbersOutOfRange) {
  const std::string_view lines[] = {
      "0 INDI 65536",
      "0 FAM  99999",
      "1 MREC 70000",
      "1 CHIL 65536",
      "0 INDI -2",
      "1 HUSB -00002",
      "0 INDI 99999999999999999999",
      "1 WIFE 4294967296",
  };
  for (std::string_view line : lines) {
    SCOPED_TRACE(line);
    WriteFile("FAMILY.KIN", "0 HEAD\r\n0 INDI 00001\r\n" + std::string(line) + "\r\n0 TRLR\r\n");
    EXPECT_EQ(Run({"FAMILY"}), RefusedExit);
    EXPECT_FALSE(Exists("FAMILY.GED"));
  }
}

// A place holds 255 characters; its PLAC line is cut at 255 characters, as every line is.
TEST_F(KinexptRun, CutsAPlaceLineAt255Characters) {
  const std::string detail(240, 'D');
  const std::string state(40, 'S');
  WriteFile("FAMILY.KIN", "0 HEAD\r\n0 INDI 00001\r\n1 EVT1\r\n2 DETL " + detail + "\r\n2 ADR4 " +
                              state + "\r\n1 EVT2\r\n2 ADR1 x\r\n0 TRLR\r\n");
  EXPECT_EQ(Run({"FAMILY"}), 0);
  const std::string place = (detail + ",,,," + state).substr(0, 255 - 7);
  EXPECT_EQ(ReadFile("FAMILY.GED"), "0 HEAD \r\n0 @I2@ INDI\r\n1 BIRT\r\n2 PLAC " + place +
                                        "\r\n1 DEAT\r\n2 PLAC ,x\r\n0 TRLR \r\n");
}

// Records with more notes than memory holds go on in the note file; the lines come out the
// same, in order, each cut at 255 characters as the note file gives them back.
TEST_F(KinexptRun, KeepsEveryNoteOfARecordWithManyNotes) {
  std::string kin = "0 HEAD\r\n";
  std::string individualNotes;
  std::string familyNotes;
  for (const char* record : {"0 INDI 00000\r\n", "0 FAM  00000\r\n"}) {
    kin += record;
    std::string& notes = record[2] == 'I' ? individualNotes : familyNotes;
    for (int i = 0; i < 600; ++i) {
      std::string value = std::to_string(i) + " ";
      value.resize(i % 7 == 0 ? 248 : 120, 'x');  // 248: the longest value a line holds
      kin += "1 NOTE " + value + "\r\n";
      std::string line = "1 NOTE NOTE - " + value;
      if (record[2] == 'I') {
        line.resize(std::min<std::size_t>(line.size(), 255));
      }
      notes += line + "\r\n";
    }
  }
  kin += "0 TRLR\r\n";
  WriteFile("MANY.KIN", kin);
  EXPECT_EQ(Run({"MANY"}), 0);
  EXPECT_EQ(ReadFile("MANY.GED"),
            "0 HEAD \r\n0 @I1@ INDI\r\n" + individualNotes + "0 @F1@ FAM\r\n0 TRLR \r\n");
  EXPECT_EQ(ReadFile("@F1@.TXT"), familyNotes);
  EXPECT_FALSE(Exists("LORENOTE.TMP"));
}

// /B, /P and /G choose the receiving program; the later one wins, and /G leaves no state
// behind for the next run.
TEST_F(KinexptRun, TakesTheLaterOfTheDestinationSwitches) {
  WriteFile("FAMILY.KIN", "0 HEAD\r\n1 DEST KP\r\n0 INDI 00000\r\n1 FIRS Ann\r\n0 TRLR\r\n");
  struct Case {
    std::initializer_list<std::string_view> arguments;
    bool lineageLinked;
    std::string_view destinationLine;
  };
  const Case cases[] = {
      {{"FAMILY", "/G"}, true, ""},
      {{"FAMILY", "-g"}, true, ""},
      {{"FAMILY", "/G", "/P"}, false, "1 DEST PAF\r\n"},
      {{"FAMILY", "/G", "/B"}, false, "1 DEST BROSKEEP\r\n"},
      {{"FAMILY", "/B", "/G"}, true, ""},
      {{"FAMILY", "/N/G"}, true, ""},
      {{"FAMILY"}, false, "1 DEST PAF\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*(c.arguments.begin() + (c.arguments.size() - 1)));
    EXPECT_EQ(Run(c.arguments), 0);
    const std::string ged = ReadFile("FAMILY.GED");
    EXPECT_EQ(ged.find("1 GEDC\r\n2 VERS 5.5.1\r\n") != std::string::npos, c.lineageLinked);
    if (c.lineageLinked) {
      EXPECT_NE(ged.find("0 @U1@ SUBM\r\n1 NAME Unknown submitter\r\n0 TRLR\r\n"),
                std::string::npos);
    } else {
      EXPECT_EQ(ged, "0 HEAD \r\n" + std::string(c.destinationLine) +
                         "0 @I1@ INDI\r\n1 NAME Ann\r\n0 TRLR \r\n");
    }
  }
}

// A KIN file cut off before its trailer, or without a header line, still gives a whole
// lineage-linked file: header first, then the records, the submitter and the trailer.
TEST_F(KinexptRun, WritesAWholeLineageLinkedFileFromACutKinFile) {
  WriteFile("CUT.KIN", "0 INDI 00000\r\n1 FIRS Ann\r\n1 LAST Lee\r\n");
  EXPECT_EQ(Run({"CUT", "/G"}), 0);
  const std::string ged = ReadFile("CUT.GED");
  EXPECT_EQ(ged.substr(0, 8), "0 HEAD\r\n");
  EXPECT_NE(ged.find("1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Ann /Lee/\r\n"
                     "0 @U1@ SUBM\r\n1 NAME Unknown submitter\r\n0 TRLR\r\n"),
            std::string::npos);
  EXPECT_EQ(ged.substr(ged.size() - 8), "0 TRLR\r\n");
}

// A FILE line names the record text file read into the record: a file that is not there,
// a folder, or no name at all leaves the record without those notes, and the run goes on;
// it ends with an exit status of its own for the two files it could not read.
TEST_F(KinexptRun, ReadsTheRecordTextFilesThatAreThere) {
  std::filesystem::create_directories(drive_ / "SUB");
  WriteFile("PER00000.TXT", "1 NOTE first line\r\n1 NOTE second line\r\n");
  WriteFile("TEXT.KIN",
            "0 HEAD\r\n0 INDI 00000\r\n1 FILE C:\\PER00000.TXT\r\n0 INDI 00001\r\n1 FILE\r\n"
            "0 INDI 00002\r\n1 FILE C:\\SUB\r\n0 INDI 00003\r\n1 FILE C:\\NONE\\X.TXT\r\n"
            "0 TRLR\r\n");
  EXPECT_EQ(Run({"TEXT", "/G"}), NotesMissingExit);
  const std::string ged = ReadFile("TEXT.GED");
  EXPECT_NE(ged.find("0 @I1@ INDI\r\n1 NOTE first line\r\n2 CONT second line\r\n0 @I2@ INDI\r\n"
                     "0 @I3@ INDI\r\n0 @I4@ INDI\r\n0 @U1@ SUBM\r\n"),
            std::string::npos);
}

// Two records of one number (kinmake numbers identifiers without a number alike) are two
// records in a lineage-linked file: the later one takes the lowest number no record has.
TEST_F(KinexptRun, GivesARecordWhoseNumberWasWrittenANumberOfItsOwn) {
  WriteFile("TWICE.KIN",
            "0 HEAD\r\n0 INDI 00000\r\n1 FIRS Ann\r\n0 INDI 00001\r\n1 FIRS Bob\r\n"
            "0 INDI 00000\r\n1 FIRS Cy\r\n0 FAM  00000\r\n1 HUSB 00001\r\n"
            "0 FAM  00000\r\n1 WIFE 00000\r\n0 TRLR\r\n");
  EXPECT_EQ(Run({"TWICE", "/G"}), 0);
  const std::string ged = ReadFile("TWICE.GED");
  EXPECT_NE(ged.find("0 @I1@ INDI\r\n1 NAME Ann\r\n0 @I2@ INDI\r\n1 NAME Bob\r\n"
                     "0 @I3@ INDI\r\n1 NAME Cy\r\n0 @F1@ FAM\r\n1 HUSB @I2@\r\n"
                     "0 @F2@ FAM\r\n1 WIFE @I1@\r\n"),
            std::string::npos);
  EXPECT_EQ(Run({"TWICE"}), 0);  // the other programs keep the numbers of the KIN file
  EXPECT_NE(ReadFile("TWICE.GED").find("0 @I1@ INDI\r\n1 NAME Cy\r\n"), std::string::npos);
}

// kinmake keeps a name it cannot split whole, as an alias before the surname *UNKNOWN: in a
// lineage-linked file that alias is the name. Any other alias follows the name it stands
// beside, and one without a name is the name.
TEST_F(KinexptRun, WritesEachAliasBesideOrAsTheName) {
  struct Case {
    std::string_view record, lines;
  };
  const Case cases[] = {
      {"1 AKA  King Harald Of Limerick //\r\n1 LAST *UNKNOWN\r\n1 SEX  M\r\n",
       "1 NAME King Harald Of Limerick //\r\n1 SEX M\r\n"},
      {"1 FIRS Thomas\r\n1 LAST Ashdown\r\n1 SEX  M\r\n1 AKA  Old Tom\r\n",
       "1 NAME Thomas /Ashdown/\r\n1 SEX M\r\n1 NAME Old Tom\r\n2 TYPE aka\r\n"},
      {"1 FIRS Thomas\r\n1 LAST Ashdown\r\n1 AKA  Old Tom\r\n",
       "1 NAME Thomas /Ashdown/\r\n1 NAME Old Tom\r\n2 TYPE aka\r\n"},
      {"1 AKA  Old Tom\r\n1 FIRS Thomas\r\n1 LAST Ashdown\r\n1 SEX  M\r\n",
       "1 NAME Thomas /Ashdown/\r\n1 NAME Old Tom\r\n2 TYPE aka\r\n1 SEX M\r\n"},
      {"1 SEX  M\r\n1 AKA  Old Tom\r\n", "1 SEX M\r\n1 NAME Old Tom\r\n"},
      {"1 LAST *UNKNOWN\r\n", "1 NAME /*UNKNOWN/\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    WriteFile("ALIAS.KIN", "0 HEAD\r\n0 INDI 00000\r\n" + std::string(c.record) + "0 TRLR\r\n");
    EXPECT_EQ(Run({"ALIAS", "/G"}), 0);
    EXPECT_NE(ReadFile("ALIAS.GED").find("0 @I1@ INDI\r\n" + std::string(c.lines) + "0 @U1@ SUBM"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace kin::expt
