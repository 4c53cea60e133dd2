// Faults of the machine under a whole kinexpt run: a fault at the GEDCOM file or the input
// ends the run in the runtime error of its kind and keeps the earlier GEDCOM file; a fault
// at a marriage note file is reported and the run goes on. A run broken off by a fault
// leaves no record mark to the next run in the process.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <span>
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
      // The first file created is the folder's lock file.
      {"the GEDCOM file may not be created", FailingOpen(2, EACCES, true), AccessDenied,
       EarlierGed},
      {"too many files open at the GEDCOM file", FailingOpen(2, EMFILE, true), TooManyOpenFiles,
       EarlierGed},
      {"the marriage note file may not be created", FailingOpen(3, EACCES, true), 0, {}},
      {"the input may not be read", FailingOpen(4, EACCES, false), AccessDenied, EarlierGed},
      {"too many files open at the input", FailingOpen(4, EMFILE, false), TooManyOpenFiles,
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

// The record marks are cleared only where a run may have set some: a lineage-linked run
// ended by a full disk leaves numbers written, used and left out, and a plain run leaves
// its marriage note files marked; the next run sees none of them.
TEST(KinexptFaults, LeaveNoRecordMarkToTheNextRun) {
  TestMachine machine;
  const auto run = [](std::string_view kin, bool lineage) {
    MemoryWriteFile("/IN.KIN", kin);
    const std::array<std::string_view, 3> arguments = {"IN.KIN", "OUT.GED", "/G"};
    SplitCommandLine(std::span(arguments).first(lineage ? 3 : 2));
    return TestMachine::Run(RunKinexpt);
  };
  SetMemoryFaults(DiskFullAfter(0));
  EXPECT_EQ(run("0 HEAD\r\n0 INDI 00000\r\n1 FIRS Ann\r\n0 INDI 00000\r\n1 FIRS Cy\r\n"
                "0 INDI 00001\r\n1 LAST *****\r\n0 FAM  00000\r\n1 DELE\r\n0 TRLR\r\n",
                true)
                .runtimeError,
            DiskWriteError);
  SetMemoryFaults({});
  EXPECT_EQ(run("0 HEAD\r\n0 INDI 00000\r\n1 FIRS Bob\r\n0 INDI 00001\r\n1 FIRS Dee\r\n"
                "0 FAM  00000\r\n1 HUSB 00000\r\n1 WIFE 00001\r\n0 TRLR\r\n",
                true)
                .exitCode,
            0);
  EXPECT_NE(TestMachine::File("/OUT.GED")
                .find("0 @I1@ INDI\r\n1 NAME Bob\r\n0 @I2@ INDI\r\n1 NAME Dee\r\n"
                      "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n"),
            std::string::npos);

  EXPECT_EQ(run(Kin, false).exitCode, 0);
  EXPECT_EQ(TestMachine::File("/@F1@.TXT"), "1 NOTE NOTE - their note\r\n");
  // Refused for its record number, this run removes the marriage note files it wrote, and
  // only those.
  EXPECT_NE(run("0 HEAD\r\n0 FAM  70000\r\n0 TRLR\r\n", false).exitCode, 0);
  EXPECT_EQ(TestMachine::File("/@F1@.TXT"), "1 NOTE NOTE - their note\r\n");
}

}  // namespace
}  // namespace kin::expt
