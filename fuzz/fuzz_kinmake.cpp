// Runs a whole kinmake conversion on the fuzzed bytes as the GEDCOM input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/program_env.h"
#include "fuzz/fuzz_drive.h"
#include "kinmake/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kin::FuzzDrive drive;
  drive.Write("IN.GED", data, size);
  const std::string_view arguments[] = {"IN.GED", "OUT.KIN"};
  kin::SplitCommandLine(arguments);
  kin::RunKinmake();
  drive.Clear();
  return 0;
}
