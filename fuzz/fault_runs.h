// Conversions under an injected fault, for the fault fuzz targets. The first four bytes of
// an input choose the fault, the rest is the input file:
//   byte 0 (mod 4)  0 the disk is full after N bytes written (ENOSPC, Runtime error 101)
//                   1 the Nth create of a file is denied (EACCES, Runtime error 5)
//                   2 the Nth open of any kind finds too many open files (EMFILE, 4)
//                   3 the Nth open of any kind is denied (EACCES, 5)
//   bytes 1 and 2   N, low byte first (opens: N mod 64, from 1)
//   byte 3          bit 0: an earlier output stands at the output's name; bit 1: /G
// Each input is converted twice on an empty drive, once as it is and once under the fault.
// A fault may end the run in its Runtime error only; the input and an earlier output stay
// as they were, and no temporary file is left. A run the fault did not end leaves the files
// of the run without it, unless the fault struck a file the program then reported it could
// not write or read ("Could not write: ", "Could not read: ") and went on. Anything else
// aborts.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "common/program_env.h"
#include "fuzz/fuzz_machine.h"
#include "platform/console.h"
#include "platform/memory_machine.h"
#include "platform/runtime_error.h"

namespace kin {

struct FaultRun {
  std::string_view inputName;  // as the command line names it, in C:\ (the root folder)
  std::string_view outputName;
  std::string_view earlierOutput;  // the bytes of an earlier output
  int (*run)();
};

namespace fault_runs {

using Files = std::map<std::string, std::string>;

inline void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

inline Files FilesLeft() {
  Files files;
  for (const std::string& name : MemoryFolderNames("/")) {
    MemoryReadFile("/" + name, files[name]);
  }
  return files;
}

// The run on a drive holding the input (and the earlier output); the runtime error that
// ended it, or 0.
inline int Convert(const FaultRun& run, std::string_view input, bool earlier, bool lineage,
                   const MemoryFaults& faults) {
  ResetMemoryMachine(MemorySettings{});
  MemoryWriteFile("/" + std::string(run.inputName), input);
  if (earlier) {
    MemoryWriteFile("/" + std::string(run.outputName), run.earlierOutput);
  }
  SetMemoryFaults(faults);
  const std::string_view arguments[] = {run.inputName, run.outputName, "/G"};
  SplitCommandLine(std::span(arguments, lineage ? 3 : 2));
  int number = 0;
  try {
    run.run();
  } catch (const RunEnded& ended) {
    number = ended.number;
    FuzzMachine::EndedRun();
  }
  ConsoleFlush();
  return number;
}

// The reports of files the run could not write or read.
inline int FilesReported(std::string_view console) {
  int count = 0;
  for (std::string_view message : {"Could not write: ", "Could not read: "}) {
    for (std::size_t at = console.find(message); at != std::string_view::npos;
         at = console.find(message, at + 1)) {
      ++count;
    }
  }
  return count;
}

}  // namespace fault_runs

inline void ConvertUnderFault(const FaultRun& run, const std::uint8_t* data, std::size_t size) {
  using namespace fault_runs;
  static const FuzzMachine machine(/*keepConsole=*/true, /*endRuns=*/true);
  if (size < 4) {
    return;
  }
  const int kind = data[0] % 4;
  const unsigned n = data[1] | (data[2] << 8);
  const bool earlier = (data[3] & 1) != 0;
  const bool lineage = (data[3] & 2) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);

  MemoryFaults faults;
  int expected = DiskWriteError;
  if (kind == 0) {
    faults.bytesBeforeFull = n;
  } else {
    faults.failingOpen = n % 64 + 1;
    faults.createsOnly = kind == 1;
    faults.openError = kind == 2 ? EMFILE : EACCES;
    expected = kind == 2 ? TooManyOpenFiles : AccessDenied;
  }

  // Without the fault no runtime error may happen in a drive of our own.
  Check(Convert(run, input, earlier, lineage, MemoryFaults{}) == 0);
  const Files reference = FilesLeft();
  const int referenceReports = FilesReported(MemoryConsoleText());

  const int number = Convert(run, input, earlier, lineage, faults);
  const Files left = FilesLeft();
  const std::string_view console = MemoryConsoleText();
  Check(left.at(std::string(run.inputName)) == input);
  for (const auto& [name, bytes] : left) {
    Check(!(name.starts_with(".") && name.ends_with(".tmp")));
  }
  if (number != 0) {
    Check(number == expected && MemoryFaultStruck());
    Check(console.ends_with("Runtime error " + std::to_string(number) + "\n"));
    const auto output = left.find(std::string(run.outputName));
    Check(earlier ? output != left.end() && output->second == run.earlierOutput
                  : output == left.end());
    return;
  }
  if (FilesReported(console) == referenceReports) {
    Check(left == reference);
  }
}

}  // namespace kin
