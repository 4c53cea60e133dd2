// The memory machine set up for the fuzz targets: drive C: is its root folder, which is also
// the working folder, emptied before every input; the keyboard is at its end, and the
// console is dropped (or kept, for the targets that check what it says). No input reaches
// the disk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "common/program_env.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/folder_locks.h"
#include "platform/machine.h"
#include "platform/memory_machine.h"
#include "platform/runtime_error.h"
#include "platform/test_machine.h"

namespace kin {

class FuzzMachine {
 public:
  // A fatal file error cannot happen in a clean folder of our own unless a fault is set:
  // `endRuns` false treats it as a finding, true ends the run with RunEnded, so the harness
  // can look at what the run left.
  explicit FuzzMachine(bool keepConsole = false, bool endRuns = false) {
    settings_.keepConsole = keepConsole;
    ResetMemoryMachine(settings_);
    SetMachine(MemoryMachine);
    ConsoleSetSilent(!keepConsole);
    if (endRuns) {
      SetRuntimeErrorHandler([](int number) { throw RunEnded{number}; });
    } else {
      SetRuntimeErrorHandler([](int) { std::abort(); });
    }
  }

  // An empty drive with the bytes as the file C:\<name>.
  void Start(std::string_view name, const std::uint8_t* data, std::size_t size) const {
    ResetMemoryMachine(settings_);
    char path[64] = "/";
    name.copy(path + 1, sizeof path - 2);
    MemoryWriteFile(std::string_view(path, 1 + std::min(name.size(), sizeof path - 2)),
                    std::string_view(reinterpret_cast<const char*>(data), size));
  }

  // The command line of the run: a run only reads the split line, so it is split again
  // only when it is another than the last run's. `which` tells the command lines apart.
  void UseCommandLine(int which, std::span<const std::string_view> arguments) {
    if (which != commandLine_) {
      SplitCommandLine(arguments);
      commandLine_ = which;
    }
  }

  // After a run that a runtime error ended: what the end of the program would have let go.
  static void EndedRun() {
    UnlockFolders();
    ClearProtectedFiles();
  }

 private:
  MemorySettings settings_;
  int commandLine_ = -1;  // none split yet
};

}  // namespace kin
