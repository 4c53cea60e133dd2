#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace kin {
namespace {

TEST(KeyboardReadLine, ReturnsAtOnceWithAnEmptyLineAtTheEndOfInput) {
  EXPECT_EXIT(
      {
        if (std::freopen("/dev/null", "r", stdin) == nullptr) {
          std::_Exit(2);
        }
        const Text first = KeyboardReadLine();
        const Text second = KeyboardReadLine();
        std::_Exit(first.Empty() && second.Empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ConsoleWriteNumber, RightAlignsInItsField) {
  testing::internal::CaptureStdout();
  ConsoleWriteNumber(12, 5);
  ConsoleWrite('|');
  ConsoleWriteNumber(123456, 5);
  ConsoleWrite(BoxHorizontal);
  ConsoleNewLine();
  ConsoleFlush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "   12|123456\xE2\x94\x80\n");
}

// A silent console shows none of what is written to it, and what was pending is dropped;
// once it speaks again it shows the next text alone.
TEST(ConsoleSetSilent, DropsEveryKindOfTextUntilTheConsoleSpeaksAgain) {
  testing::internal::CaptureStdout();
  ConsoleWrite("pending");
  ConsoleSetSilent(true);
  EXPECT_TRUE(ConsoleSilent());
  ConsoleWrite("text");
  ConsoleWrite('c');
  ConsoleWriteNumber(12, 5);
  ConsoleWriteLine("line");
  ConsoleNewLine();
  ConsoleFlush();
  ConsoleSetSilent(false);
  EXPECT_FALSE(ConsoleSilent());
  ConsoleWriteNumber(7, 2);
  ConsoleWriteLine("!");
  ConsoleFlush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " 7!\n");
}

// The writes that reach the host, with their handles: a machine of the disk whose console
// keeps them, and whose keyboard is at its end.
struct HostWrite {
  int handle;
  std::string bytes;
  bool operator==(const HostWrite&) const = default;
};
std::vector<HostWrite> HostWrites;

Machine KeptWritesMachine() {
  Machine machine = DiskMachine;
  machine.write = [](int handle, const void* bytes, std::size_t count) -> ssize_t {
    HostWrites.push_back({handle, std::string(static_cast<const char*>(bytes), count)});
    return static_cast<ssize_t>(count);
  };
  machine.read = [](int, void*, std::size_t) -> ssize_t { return 0; };
  return machine;
}

// A message of many pieces and lines, a data error with its prompt, is one write: the
// console shows what it holds before the keyboard is read and before standard error is
// written, and the line end after the answer waits for the next of these.
TEST(ConsoleFlush, GathersAMessageIntoOneWriteUntilTheKeyboardOrStandardError) {
  const Machine machine = KeptWritesMachine();
  SetMachine(machine);
  HostWrites.clear();
  ConsoleWriteLine("1 RESI Leeds");
  ConsoleWrite("Error at line: ");
  ConsoleWriteNumber(12);
  ConsoleWrite(' ');
  ConsoleWriteLine("The ID: RESI is illegal for level 1");
  ConsoleWrite("Press enter to continue ");
  KeyboardReadLine();
  ConsoleNewLine();
  ConsoleWriteLine("Please stand-by...");
  ErrorWriteLine("kinmake: a cause");
  ConsoleWriteLine("     Read: 3 lines");
  ConsoleFlush();
  SetMachine(DiskMachine);

  const std::vector<HostWrite> expected = {
      {STDOUT_FILENO,
       "1 RESI Leeds\nError at line: 12 The ID: RESI is illegal for level 1\n"
       "Press enter to continue "},
      {STDOUT_FILENO, "\nPlease stand-by...\n"},
      {STDERR_FILENO, "kinmake: a cause\n"},
      {STDOUT_FILENO, "     Read: 3 lines\n"},
  };
  EXPECT_EQ(HostWrites, expected);
}

TEST(ConsoleCounter, WritesEveryCountAsItsDecimalDigits) {
  testing::internal::CaptureStdout();
  for (std::uint32_t number :
       {8u, 9u, 10u, 11u, 5u, 99u, 100u, 101u, 65535u, 0u, 1u, 999999u, 1000000u}) {
    ConsoleCounter("LINE: ", number);
  }
  ConsoleFlush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "LINE: 8\rLINE: 9\rLINE: 10\rLINE: 11\rLINE: 5\rLINE: 99\rLINE: 100\rLINE: 101\r"
            "LINE: 65535\rLINE: 0\rLINE: 1\rLINE: 999999\rLINE: 1000000\r");
}

// Counting on one by one steps the digits of the count before: every carry, into a digit
// more too, must give the number's own digits; so must a count after another prefix, and
// the wrap of a 32-bit count to 0.
TEST(ConsoleCounter, CountsOnThroughEveryCarry) {
  testing::internal::CaptureStdout();
  std::string expected;
  for (std::uint32_t number = 1; number <= 12000; ++number) {
    ConsoleCounter("LINE: ", number);
    expected += "LINE: " + std::to_string(number) + "\r";
  }
  for (std::uint32_t number : {98u, 99u, 100u, 101u}) {
    ConsoleCounter("", number);
    expected += std::to_string(number) + "\r";
  }
  for (std::uint32_t number : {4294967294u, 4294967295u, 0u, 1u}) {
    ConsoleCounter("LINE: ", number);
    expected += "LINE: " + std::to_string(number) + "\r";
  }
  ConsoleFlush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

// A silent console counts on without showing; once it speaks again, the counts go on from
// the right digits, and nothing of the silent ones shows.
TEST(ConsoleCounter, CountsOnThroughASilentStretch) {
  ConsoleSetSilent(true);
  for (std::uint32_t number = 1; number <= 18; ++number) {
    ConsoleCounter("LINE: ", number);
  }
  ConsoleSetSilent(false);
  testing::internal::CaptureStdout();
  std::string expected;
  for (std::uint32_t number = 19; number <= 31; ++number) {
    ConsoleCounter("LINE: ", number);
    expected += "LINE: " + std::to_string(number) + "\r";
  }
  ConsoleFlush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

// The counts of a run of plain steps are held back and written later: whatever comes
// between them (other output, a count repeated or skipped, another prefix, a buffer that
// fills up) must show in the same order and bytes as each count written at once.
TEST(ConsoleCounter, HeldCountsShowInOrderWithWhateverComesBetween) {
  struct Step {
    enum Kind { Count, Text, Flush } kind;
    std::uint32_t number = 0;
    std::string_view prefix = "LINE: ";
  };
  std::vector<Step> steps;
  std::uint32_t number = 0;
  for (std::uint32_t run = 1; run <= 70; ++run) {
    for (std::uint32_t k = 0; k < run; ++k) {
      steps.push_back({Step::Count, ++number});
    }
    switch (run % 6) {
      case 0:
        steps.push_back({Step::Text});
        break;
      case 1:
        steps.push_back({Step::Count, number});  // the same count again
        break;
      case 2:
        number += 2;  // a count skipped
        break;
      case 3:
        // Empty prefixes at two places: the same prefix.
        steps.push_back({Step::Count, ++number, ""});
        steps.push_back({Step::Count, ++number, std::string_view{}});
        steps.push_back({Step::Count, ++number, ""});
        break;
      case 4:
        steps.push_back({Step::Flush});
        break;
      default:
        break;
    }
  }
  // From every place in the buffer: a run must stop short of the buffer's end.
  for (const std::size_t before : {std::size_t{0}, std::size_t{1000}, ConsoleBufferSize - 100,
                                   ConsoleBufferSize - 40, ConsoleBufferSize - 1}) {
    SCOPED_TRACE(before);
    testing::internal::CaptureStdout();
    std::string expected(before, 'x');
    ConsoleWrite(expected);
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::Count:
          ConsoleCounter(step.prefix, step.number);
          expected += std::string(step.prefix) + std::to_string(step.number) + "\r";
          break;
        case Step::Text:
          ConsoleWrite("text");
          expected += "text";
          break;
        case Step::Flush:
          ConsoleFlush();
          break;
      }
    }
    ConsoleFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  }
}

}  // namespace
}  // namespace kin
