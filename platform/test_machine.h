// The memory machine for tests of whole runs, set while it lives (the disk again after). A
// runtime error ends the run with RunEnded rather than the test program, so the test can
// look at what the run left.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/folder_locks.h"
#include "platform/machine.h"
#include "platform/memory_machine.h"
#include "platform/runtime_error.h"

namespace kin {

struct RunEnded {
  int number;
};

// How a run ended: its exit code, or the runtime error that ended it (exit code 0).
struct RunOutcome {
  int exitCode = 0;
  int runtimeError = 0;
};

// The faults the tests set most: a disk that is full after `bytes`, and the open numbered
// `number` failing with `error` (counting only opens that may create with `createsOnly`).
inline MemoryFaults DiskFullAfter(std::uint64_t bytes) {
  MemoryFaults faults;
  faults.bytesBeforeFull = bytes;
  return faults;
}

inline MemoryFaults FailingOpen(std::uint32_t number, int error, bool createsOnly) {
  MemoryFaults faults;
  faults.failingOpen = number;
  faults.openError = error;
  faults.createsOnly = createsOnly;
  return faults;
}

class TestMachine {
 public:
  explicit TestMachine(const MemorySettings& settings = {}) {
    ResetMemoryMachine(settings);
    SetMachine(MemoryMachine);
    ConsoleSetSilent(false);
    SetRuntimeErrorHandler([](int number) { throw RunEnded{number}; });
  }
  ~TestMachine() {
    ConsoleFlush();
    SetRuntimeErrorHandler(nullptr);
    SetMachine(DiskMachine);
  }

  static RunOutcome Run(int (*run)()) {
    RunOutcome outcome;
    try {
      outcome.exitCode = run();
    } catch (const RunEnded& ended) {
      outcome.runtimeError = ended.number;
      // What the end of the program would have let go.
      UnlockFolders();
      ClearProtectedFiles();
    }
    ConsoleFlush();
    return outcome;
  }

  // The bytes of a file, or "(none)".
  static std::string File(const std::string& path) {
    std::string bytes;
    return MemoryReadFile(path, bytes) ? bytes : "(none)";
  }
};

}  // namespace kin
