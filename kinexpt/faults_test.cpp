// Faults of the machine under a whole kinexpt run: a fault at the GEDCOM file or the input
// ends the run in the runtime error of its kind and keeps the earlier GEDCOM file; a fault
// at a marriage note file is reported and the run goes on.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "common/program_env.h"
#include "kinexpt/driver.h"
#include "platform/test_machine.h"

namespace kin::expt {
namespace {

constexpr std::string_view Kin =
    "0 HEAD\r\n0 INDI 00000\r\n1 FIRS Ann\r\n1 NOTE hers\r\n"
    "0 FAM  00000\r\n1 WIFE 00000\r\n1 NOTE their note\r\n0 TRLR\r\n";
constexpr std::string_view EarlierGed = "0 HEAD\r\n0 TRLR\r\n";

TEST(KinexptFaults, EndTheRunOrAreReportedAsTheirKindAsks) {
  struct Case {
    std::string label;
    MemoryFaults faults;
    int runtimeError;         // 0: the run goes on to its summary
    std::string_view output;  // the GEDCOM file's bytes after the run, when it is not the new one
  };
  const Case cases[] = {
      {"disk full at once", DiskFullAfter(0), DiskWriteError, EarlierGed},
      {"disk full at the marriage note file", DiskFullAfter(8), DiskWriteError, EarlierGed},
      {"the GEDCOM file may not be created", FailingOpen(1, EACCES, true), AccessDenied,
       EarlierGed},
      {"too many files open at the GEDCOM file", FailingOpen(1, EMFILE, true), TooManyOpenFiles,
       EarlierGed},
      {"the marriage note file may not be created", FailingOpen(2, EACCES, true), 0, {}},
      {"the input may not be read", FailingOpen(3, EACCES, false), AccessDenied, EarlierGed},
      {"too many files open at the input", FailingOpen(3, EMFILE, false), TooManyOpenFiles,
       EarlierGed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestMachine machine;
    MemoryWriteFile("/IN.KIN", Kin);
    MemoryWriteFile("/OUT.GED", EarlierGed);
    SetMemoryFaults(c.faults);
    const std::array<std::string_view, 2> arguments = {"IN.KIN", "OUT.GED"};
    SplitCommandLine(arguments);
    const RunOutcome outcome = TestMachine::Run(RunKinexpt);

    EXPECT_TRUE(MemoryFaultStruck());
    EXPECT_EQ(outcome.runtimeError, c.runtimeError);
    EXPECT_EQ(TestMachine::File("/IN.KIN"), Kin);
    for (const std::string& name : MemoryFolderNames("/")) {
      EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
    if (c.runtimeError != 0) {
      EXPECT_TRUE(
          MemoryConsoleText().ends_with("Runtime error " + std::to_string(c.runtimeError) + "\n"));
      EXPECT_EQ(TestMachine::File("/OUT.GED"), c.output);
      EXPECT_EQ(TestMachine::File("/OUT.GED~"), "(none)");
    } else {
      EXPECT_EQ(outcome.exitCode, 0);
      EXPECT_NE(MemoryConsoleText().find("Could not write: @F1@.TXT"), std::string_view::npos);
      EXPECT_EQ(TestMachine::File("/@F1@.TXT"), "(none)");
      EXPECT_EQ(TestMachine::File("/OUT.GED~"), EarlierGed);
      EXPECT_NE(TestMachine::File("/OUT.GED").find("1 NAME Ann"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kin::expt
