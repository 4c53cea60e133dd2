#include "platform/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/drive_table.h"
#include "platform/memory_machine.h"
#include "platform/test_machine.h"

namespace kin {
namespace {

// Whatever a name holds, the line stays one line of text: control codes come out as escapes,
// a backslash and codes above 127 as they are.
TEST(ReportFileFailure, WritesControlCodesOfTheNameAsEscapesInOneLine) {
  struct Case {
    std::string_view name, expected;
  };
  const Case cases[] = {
      {"C:\\GEN\\A.GED", "kin: C:\\GEN\\A.GED (/GEN/A.GED): cause\n"},
      {"C:\\A\nB.GED", "kin: C:\\A\\nB.GED (/A\\nB.GED): cause\n"},
      {std::string_view("C:\\A\0B.GED", 10), "kin: C:\\A\\x00B.GED (/A\\x00B.GED): cause\n"},
      {"C:\\A\tB\rC", "kin: C:\\A\\tB\\rC (/A\\tB\\rC): cause\n"},
      {"C:\\\x1B\x7F\x01\xE9", "kin: C:\\\\x1b\\x7f\\x01\xE9 (/\\x1b\\x7f\\x01\xE9): cause\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine machine;
    ResetDrives();
    SetProgramName("kin");
    ReportFileFailure(c.name, "cause");
    EXPECT_EQ(MemoryErrorText(), c.expected);
  }
}

TEST(ReportFailure, WritesControlCodesOfTheCauseAsEscapes) {
  TestMachine machine;
  SetProgramName("kin");
  ReportFailure("/a\nb: outside every mapped drive");
  ReportFailure(std::string_view("d\0e", 3));
  EXPECT_EQ(MemoryErrorText(), "kin: /a\\nb: outside every mapped drive\nkin: d\\x00e\n");
}

}  // namespace
}  // namespace kin
