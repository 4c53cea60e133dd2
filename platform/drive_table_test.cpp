#include "platform/drive_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_names.h"
#include "platform/memory_machine.h"
#include "platform/test_drive.h"
#include "platform/test_machine.h"

namespace kin {
namespace {

TEST(Drives, CurrentDirectoryIsTheWorkingDirectoryInsideTheMappedDrive) {
  TestDrive drive;
  drive.ChangeTo("work/gen");
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(CurrentDirectory('C').View(), "\\WORK\\GEN");
  EXPECT_EQ(CurrentDirectory('D').View(), "\\");
  EXPECT_EQ(ExpandDosName("family.ged").View(), "C:\\WORK\\GEN\\FAMILY.GED");
  EXPECT_EQ(ExpandDosName("..\\x/y.ged").View(), "C:\\WORK\\X\\Y.GED");
  EXPECT_EQ(ExpandDosName("\\a\\.\\b\\").View(), "C:\\A\\B\\");
  EXPECT_EQ(ExpandDosName("d:x").View(), "D:\\X");
  EXPECT_EQ(ExpandDosName("C:\\..\\..").View(), "C:\\");
  // No name names the current folder itself, as "." does.
  EXPECT_EQ(ExpandDosName("").View(), ExpandDosName(".").View());
  EXPECT_EQ(ExpandDosName("c:").View(), "C:\\WORK\\GEN");
}

TEST(Drives, TheLongestMappingWinsAndLinksAreResolved) {
  TestDrive drive;
  std::filesystem::create_directories(drive.Path("real/sub"));
  std::filesystem::create_directory_symlink(drive.Path("real"), drive.Path("link"));
  ::setenv("KIN_DRIVE_D", drive.Path("link").c_str(), 1);
  drive.ChangeTo("real/sub");
  EXPECT_EQ(CurrentDrive(), 'D');
  EXPECT_EQ(CurrentDirectory('D').View(), "\\SUB");
  EXPECT_EQ(HostPath("D:\\SUB\\NEW.KIN"),
            std::filesystem::canonical(drive.Path("real")).string() + "/sub/NEW.KIN");
  ::unsetenv("KIN_DRIVE_D");
  ResetDrives();
  EXPECT_EQ(CurrentDrive(), 'C');
}

TEST(Drives, AWorkingDirectoryOutsideEveryDriveHasNoCurrentDrive) {
  TestDrive drive;
  std::filesystem::create_directories(drive.Path("mapped"));
  ::setenv("KIN_DRIVE_C", drive.Path("mapped").c_str(), 1);
  ResetDrives();
  EXPECT_FALSE(HasCurrentDrive());
  EXPECT_EXIT(ExpandDosName("family.ged"), testing::ExitedWithCode(3), "");
  EXPECT_EQ(ExpandDosName("C:\\A.GED").View(), "C:\\A.GED");
}

// A reading with no drive variable set keeps the table of the last one while the working
// directory is the same; another working directory or a variable gives a new table.
TEST(Drives, AReadingGivesTheTableOfTheWorkingDirectoryAndTheVariablesAsTheyAre) {
  TestMachine machine;
  MemoryChangeFolder("/work/gen");
  ResetDrives();
  EXPECT_EQ(CurrentDirectory('C').View(), "\\WORK\\GEN");
  const std::uint32_t readings = DriveTableReadings();
  ResetDrives();
  EXPECT_EQ(DriveTableReadings(), readings + 1);  // the host names forget what they resolved
  EXPECT_EQ(CurrentDirectory('C').View(), "\\WORK\\GEN");
  EXPECT_EQ(ExpandDosName("family.ged").View(), "C:\\WORK\\GEN\\FAMILY.GED");
  MemoryChangeFolder("/other");
  ResetDrives();
  EXPECT_EQ(CurrentDirectory('C').View(), "\\OTHER");
  EXPECT_EQ(ExpandDosName("family.ged").View(), "C:\\OTHER\\FAMILY.GED");
  MemoryMakeFolder("/d");
  MemorySetEnvironment("KIN_DRIVE_D", "/d");
  ResetDrives();
  EXPECT_TRUE(DriveMapped('D'));
  EXPECT_EQ(DriveFolder('D'), "/d");
  MemorySetEnvironment("KIN_DRIVE_D", "");
  ResetDrives();
  EXPECT_FALSE(DriveMapped('D'));
  EXPECT_EQ(CurrentDirectory('C').View(), "\\OTHER");
}

// Names are expanded once for each table: more names than are kept, again and in another
// order, give what they gave the first time; a new table expands them anew.
TEST(ExpandDosName, GivesTheSameExpansionAgainUntilTheTableChanges) {
  TestDrive drive;
  drive.ChangeTo("work");
  const std::string_view names[] = {
      "family.ged",  "C:\\A.GED", ".",   "..\\x", "lorenote.tmp", "d:y",
      "\\a\\.\\b\\", "c:",        "a/b", "",      "C:\\WORK",     "PER00001.TXT"};
  std::vector<Text> first;
  for (std::string_view name : names) {
    first.push_back(ExpandDosName(name));
  }
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const std::size_t k = pass == 1 ? std::size(names) - 1 - i : (i * 5) % std::size(names);
      SCOPED_TRACE(names[k]);
      EXPECT_EQ(ExpandDosName(names[k]).View(), first[k].View());
    }
  }
  drive.ChangeTo("work/gen");
  EXPECT_EQ(ExpandDosName("family.ged").View(), "C:\\WORK\\GEN\\FAMILY.GED");
  EXPECT_EQ(ExpandDosName(".").View(), "C:\\WORK\\GEN");
}

}  // namespace
}  // namespace kin
