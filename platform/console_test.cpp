#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace kin {
namespace {

TEST(KeyboardReadLine, ReturnsAtOnceWithAnEmptyLineAtTheEndOfInput) {
  EXPECT_EXIT(
      {
        std::freopen("/dev/null", "r", stdin);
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

}  // namespace
}  // namespace kin
