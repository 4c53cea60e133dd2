// Runs a whole kinmake conversion on the fuzzed bytes as the GEDCOM input; inputs of odd
// length are read as GEDCOM of today (/G).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/program_env.h"
#include "fuzz/fuzz_machine.h"
#include "kinmake/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kin::FuzzMachine machine;
  machine.Start("IN.GED", data, size);
  const std::string_view plain[] = {"IN.GED", "OUT.KIN"};
  const std::string_view lineage[] = {"IN.GED", "OUT.KIN", "/G"};
  if (size % 2 == 1) {
    kin::SplitCommandLine(lineage);
  } else {
    kin::SplitCommandLine(plain);
  }
  kin::make::RunKinmake();
  return 0;
}
