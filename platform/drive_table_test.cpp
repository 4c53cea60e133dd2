#include "platform/drive_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host_names.h"
#include "platform/test_drive.h"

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

}  // namespace
}  // namespace kin
