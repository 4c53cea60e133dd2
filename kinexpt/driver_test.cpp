#include "kinexpt/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/program_env.h"
#include "platform/console.h"

namespace kin {
namespace {

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int RunWith(std::initializer_list<std::string_view> arguments) {
  SplitCommandLine(std::span<const std::string_view>(arguments.begin(), arguments.size()));
  return RunKinexpt();
}

// One process may run the program again and again (a fuzzer does): nothing of a run,
// neither its switches nor its record state, may reach the next.
TEST(RunKinexpt, StartsEveryRunFromTheStartValues) {
  const std::filesystem::path drive =
      std::filesystem::temp_directory_path() / ("kinexpt-driver-" + std::to_string(::getpid()));
  std::filesystem::create_directories(drive);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(drive);
  ::setenv("KIN_DRIVE_C", drive.c_str(), 1);
  {
    std::ofstream kin(drive / "FAMILY.KIN", std::ios::binary);
    kin << "0 HEAD\r\n1 DEST KP\r\n0 INDI 00000\r\n1 FIRS Ann\r\n1 NOTE hers\r\n"
           "0 FAM  00000\r\n1 NOTE theirs\r\n1 EVT1\r\n0 TRLR\r\n";
  }
  ConsoleSetSilent(true);
  EXPECT_EQ(RunWith({"/B", "/N", "FAMILY"}), 0);
  EXPECT_EQ(RunWith({"FAMILY"}), 0);
  ConsoleSetSilent(false);

  EXPECT_EQ(ReadHostFile(drive / "FAMILY.GED"),
            "0 HEAD \r\n1 DEST PAF\r\n0 @I1@ INDI\r\n1 NAME Ann\r\n1 NOTE NOTE - hers\r\n"
            "0 @F1@ FAM\r\n1 MARR\r\n0 TRLR \r\n");
  EXPECT_EQ(ReadHostFile(drive / "@F1@.TXT"), "1 NOTE NOTE - theirs\r\n");
  EXPECT_FALSE(std::filesystem::exists(drive / "LORENOTE.TMP"));

  std::filesystem::current_path(previous);
  ::unsetenv("KIN_DRIVE_C");
  std::filesystem::remove_all(drive);
}

}  // namespace
}  // namespace kin
