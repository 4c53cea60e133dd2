#include "platform/interrupts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/test_drive.h"

namespace kin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerReportsFaults = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerReportsFaults = true;
#else
constexpr bool SanitizerReportsFaults = false;
#endif
#else
constexpr bool SanitizerReportsFaults = false;
#endif

// A fault of the program itself removes the output being written, and then ends the program
// where it happened, as it would have without the guard (a sanitizer reports it there), rather
// than coming back to the handler for ever.
TEST(GuardAgainstInterrupts, RemovesTheOutputsAndLetsAFaultEndTheProgramAsItWould) {
  TestDrive drive;
  drive.Write("FAMILY.KIN", "earlier");
  const auto endedByTheFault = [](int status) {
    return SanitizerReportsFaults ? WIFEXITED(status) && WEXITSTATUS(status) != 0
                                  : WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
  };
  EXPECT_EXIT(
      {
        static TextOutput output;
        CheckIo(CreateReplacingOutput(output, "FAMILY.KIN"));
        WriteTextLine(output, "cut");
        GuardAgainstInterrupts();
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
      },
      endedByTheFault, "");
  EXPECT_EQ(drive.Read("FAMILY.KIN"), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Root()), {}), 1);
}

}  // namespace
}  // namespace kin
