// Data errors under kinmake /G, in whole runs on the memory machine: only a line that is no
// GEDCOM stops, each in the first pass only, and the summary counts the lines.
#include "kinmake/line_errors.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "common/program_env.h"
#include "kinmake/driver.h"
#include "kinmake/import_state.h"
#include "platform/test_machine.h"

namespace kin::make {
namespace {

std::size_t CountOf(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  // The search moves on by one character, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Runs the whole program over a small in-memory file for each case, then checks the console text
// and the count left in Import. One process runs all the cases, so each run has to begin with that
// count at zero.
TEST(ShowLineError, UnderGStopsOnceInTheFirstPassForALineThatIsNoGedcom) {
  struct Case {
    std::string_view label;
    std::string_view lines;  // between 0 HEAD and 0 TRLR
    std::size_t stops;
    std::uint32_t errorLines;
  };
  // The jump below a dropped line is an error because the level is checked before the dropped
  // branch takes the line. A record line sets the level before to 0, so a 2 right after it is
  // refused.
  const Case cases[] = {
      {"lines of GEDCOM that a KIN file has no field for",
       "0 @I1@ INDI\n1 NAME Ann /Lee/\n2 GIVN Ann\n2 SURN Lee\n1 RESI\n2 ADDR 1 Main Street\n"
       "3 CITY Leeds\n2 TYPE rented\n1 NUMB 93\n1 CHAN\n2 DATE 1 JAN 2020\n3 TIME 10:00\n"
       "0 @X1@ SNOTE A shared note\n1 LANG en\n",
       0, 0},
      {"a tag in lower case", "0 @I1@ INDI\n1 Resi\n", 1, 1},
      {"a tag with no blank after the level", "0 @I1@ INDI\n1BIRT 1850\n", 1, 1},
      {"a level two below an event", "0 @I1@ INDI\n1 BIRT\n3 DATE 1850\n", 1, 1},
      {"a level two below a dropped line", "0 @I1@ INDI\n1 RESI\n3 DATE 1850\n", 1, 1},
      {"a level two below the record line", "0 @I1@ INDI\n2 GIVN Ann\n", 1, 1},
      {"a line without a level", "0 @I1@ INDI\nX stray\n", 1, 1},
      {"a record of a malformed kind", "0 @X1@ snote\n1 LANG en\n", 1, 1},
      {"a header note whose record is missing", "1 NOTE @N9@\n0 @I1@ INDI\n", 1, 1},
      {"a name without its closing slash", "0 @I1@ INDI\n1 NAME John /Smith\n", 1, 1},
      {"a second record of one identifier", "0 @I1@ INDI\n0 @I1@ INDI\n", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestMachine machine;
    MemoryWriteFile("/IN.GED", "0 HEAD\n" + std::string(c.lines) + "0 TRLR\n");
    const std::array<std::string_view, 3> arguments = {"/G", "IN.GED", "OUT.KIN"};
    SplitCommandLine(arguments);
    // No keyboard input is set up, so the wait for Enter returns at once. A data error still
    // leaves the exit code at 0.
    EXPECT_EQ(TestMachine::Run(RunKinmake).exitCode, 0);

    const std::string_view console = MemoryConsoleText();
    const std::size_t secondPass = console.find("Pass2");
    // Ends the test here, since substr below throws when given npos.
    ASSERT_NE(secondPass, std::string_view::npos);
    EXPECT_EQ(CountOf(console, "Press enter to continue"), c.stops);
    // With the total above, this places every stop before the second pass begins.
    EXPECT_EQ(CountOf(console.substr(secondPass), "Press enter to continue"), 0u);
    EXPECT_EQ(Import.errorLines, c.errorLines);
    // The expected count of errors serves as the number of summary matches, which works only while
    // a case has at most one error line.
    EXPECT_EQ(CountOf(console, "   Errors: 1 line\n"), c.errorLines);
  }
}

}  // namespace
}  // namespace kin::make
