#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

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
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " 7!\n");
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

}  // namespace
}  // namespace kin
