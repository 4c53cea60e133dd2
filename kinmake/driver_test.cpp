#include "kinmake/driver.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/program_env.h"
#include "platform/console.h"
#include "platform/test_drive.h"

namespace kin {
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

}  // namespace
}  // namespace kin
