// Faults of the machine under a whole kinmake run: each ends it in the runtime error of its
// kind, and the earlier KIN file, the input and the folder are left as they were.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_env.h"
#include "kinmake/driver.h"
#include "platform/test_machine.h"

namespace kin::make {
namespace {

constexpr std::string_view Gedcom =
    "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Ann /Smith/\r\n1 NOTE her note\r\n2 CONT goes on\r\n"
    "0 @I2@ INDI\r\n1 NAME Bob /Smith/\r\n1 NOTE his note\r\n"
    "0 @F1@ FAM\r\n1 HUSB @I2@\r\n1 WIFE @I1@\r\n1 NOTE their note\r\n0 TRLR\r\n";
constexpr std::string_view EarlierKin = "0 HEAD \r\n0 INDI 00000\r\n0 TRLR\r\n";

TEST(KinmakeFaults, EndTheRunInTheirRuntimeErrorAndKeepTheEarlierKinFile) {
  struct Case {
    std::string label;
    MemoryFaults faults;
    int runtimeError;
  };
  const Case cases[] = {
      {"disk full at once", DiskFullAfter(0), DiskWriteError},
      {"disk full in the first pass", DiskFullAfter(20), DiskWriteError},
      {"disk full as the KIN file is written", DiskFullAfter(60), DiskWriteError},
      // The first file created is the folder's lock file.
      {"the KIN file may not be created", FailingOpen(2, EACCES, true), AccessDenied},
      {"a record text file may not be created", FailingOpen(3, EACCES, true), AccessDenied},
      {"too many files open at a record text file", FailingOpen(4, EMFILE, true), TooManyOpenFiles},
      {"the input may not be read", FailingOpen(5, EACCES, false), AccessDenied},
      {"too many files open at the input", FailingOpen(5, EMFILE, false), TooManyOpenFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestMachine machine;
    MemoryWriteFile("/IN.GED", Gedcom);
    MemoryWriteFile("/OUT.KIN", EarlierKin);
    SetMemoryFaults(c.faults);
    const std::array<std::string_view, 2> arguments = {"IN.GED", "OUT.KIN"};
    SplitCommandLine(arguments);
    const RunOutcome outcome = TestMachine::Run(RunKinmake);

    EXPECT_TRUE(MemoryFaultStruck());
    EXPECT_EQ(outcome.runtimeError, c.runtimeError);
    EXPECT_TRUE(
        MemoryConsoleText().ends_with("Runtime error " + std::to_string(c.runtimeError) + "\n"));
    EXPECT_EQ(TestMachine::File("/OUT.KIN"), EarlierKin);
    EXPECT_EQ(TestMachine::File("/IN.GED"), Gedcom);
    for (const std::string& name : MemoryFolderNames("/")) {
      EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with("~")) << name;
    }
  }
}

// The same faults in a folder that holds an earlier run's text files of the names this run
// writes: each of them stays as it was, and none of this run's files is left.
TEST(KinmakeFaults, KeepTheEarlierTextFilesAndLeaveNoneOfTheRunsOwn) {
  const MemoryFaults faults[] = {
      DiskFullAfter(0),
      DiskFullAfter(20),
      DiskFullAfter(60),
      FailingOpen(2, EACCES, true),
      FailingOpen(3, EACCES, true),
      FailingOpen(4, EMFILE, true),
      FailingOpen(5, EACCES, true),
  };
  const std::vector<std::string> earlierFiles = {"/MAR00000.TXT", "/PER00001.TXT"};
  for (const MemoryFaults& fault : faults) {
    SCOPED_TRACE(std::to_string(fault.bytesBeforeFull) + " " + std::to_string(fault.failingOpen));
    TestMachine machine;
    MemoryWriteFile("/IN.GED", Gedcom);
    MemoryWriteFile("/OUT.KIN", EarlierKin);
    for (const std::string& name : earlierFiles) {
      MemoryWriteFile(name, "1 NOTE left by an earlier run\r\n");
    }
    SetMemoryFaults(fault);
    const std::array<std::string_view, 2> arguments = {"IN.GED", "OUT.KIN"};
    SplitCommandLine(arguments);
    const RunOutcome outcome = TestMachine::Run(RunKinmake);

    EXPECT_TRUE(MemoryFaultStruck());
    EXPECT_NE(outcome.runtimeError, 0);
    EXPECT_EQ(MemoryFolderNames("/"),
              (std::vector<std::string>{"IN.GED", "MAR00000.TXT", "OUT.KIN", "PER00001.TXT"}));
    for (const std::string& name : earlierFiles) {
      EXPECT_EQ(TestMachine::File(name), "1 NOTE left by an earlier run\r\n") << name;
    }
  }
}

// The same run with no fault writes the KIN file, keeps the earlier one as OUT.KIN~ and
// leaves the record text files: the faults above struck a run that would have succeeded.
TEST(KinmakeFaults, StrikeARunThatSucceedsWithoutThem) {
  TestMachine machine;
  MemoryWriteFile("/IN.GED", Gedcom);
  MemoryWriteFile("/OUT.KIN", EarlierKin);
  const std::array<std::string_view, 2> arguments = {"IN.GED", "OUT.KIN"};
  SplitCommandLine(arguments);
  const RunOutcome outcome = TestMachine::Run(RunKinmake);
  EXPECT_EQ(outcome.runtimeError, 0);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(TestMachine::File("/OUT.KIN~"), EarlierKin);
  EXPECT_EQ(MemoryFolderNames("/"),
            (std::vector<std::string>{"IN.GED", "MAR00000.TXT", "OUT.KIN", "OUT.KIN~",
                                      "PER00000.TXT", "PER00001.TXT"}));
}

}  // namespace
}  // namespace kin::make
