#include "platform/host_arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/test_drive.h"

namespace kin {
namespace {

std::string Translated(std::string_view argument) {
  std::string dos;
  EXPECT_TRUE(DosArgument(argument, dos)) << argument;
  return dos;
}

TEST(DosArgument, KeepsEachShellWordsMeaning) {
  TestDrive drive;
  drive.Write("gen/family.ged", "0 HEAD\r\n");
  drive.Write("my dir/a.ged", "0 HEAD\r\n");
  drive.ChangeTo("work");
  const std::string root = drive.Root();
  struct Case {
    std::string argument, dos;
  };
  const Case cases[] = {
      {"family", "family"},
      {"/B", "/B"},
      {"-b", "-b"},
      {"/N/B", "/N/B"},
      {"/NB", "/NB"},  // letters only and no folder of the host: switches
      {"/?", "/?"},
      {"smith jones.ged", "\"smith jones.ged\""},
      {"my-tree.ged", "\"my-tree.ged\""},
      {"C:\\GEN\\FAMILY.GED", "C:\\GEN\\FAMILY.GED"},
      {"D:FAMILY", "D:FAMILY"},
      {"'a-b.ged'", "'a-b.ged'"},  // quoted the DOS way by the user
      {"FAMILY/N", "FAMILY/N"},    // no folder FAMILY: a switch glued to a name
      {"../gen/family.ged", "C:\\gen\\family.ged"},
      {"./new.kin", "C:\\work\\new.kin"},
      {"..", ".."},  // no slash: the DOS name, which means the same
      {root + "/gen/family.ged", "C:\\gen\\family.ged"},
      {root + "/out", "C:\\out"},  // an output that need not exist
      {root + "/my dir/a.ged", "\"C:\\my dir\\a.ged\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(Translated(c.argument), c.dos);
  }
  std::string dos = "left";
  EXPECT_FALSE(DosArgument("/nonexistent/elsewhere/x.ged", dos));
  EXPECT_EQ(dos, "");
}

TEST(DosArgument, ReadsAHostPathOnTheRootWhenDriveCIsUnmapped) {
  TestDrive drive;
  ::unsetenv("KIN_DRIVE_C");
  ResetDrives();
  EXPECT_EQ(Translated("/x.ged"), "C:\\x.ged");
  std::string folder = std::filesystem::canonical(drive.Root()).string();
  for (char& c : folder) {
    c = c == '/' ? '\\' : c;
  }
  // The test folder's name holds a dash: the DOS name is quoted.
  EXPECT_EQ(Translated(drive.Root() + "/gen/family.ged"), "\"C:" + folder + "\\gen\\family.ged\"");
}

}  // namespace
}  // namespace kin
