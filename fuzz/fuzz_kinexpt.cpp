// Runs a whole kinexpt conversion on the fuzzed bytes as the KIN input; inputs of odd length
// are written as lineage-linked GEDCOM (/G), which reads the files the input names and
// leaves records out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/program_env.h"
#include "fuzz/fuzz_machine.h"
#include "kinexpt/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kin::FuzzMachine machine;
  machine.Start("IN.KIN", data, size);
  const std::string_view plain[] = {"IN.KIN", "OUT.GED"};
  const std::string_view lineage[] = {"IN.KIN", "OUT.GED", "/G"};
  if (size % 2 == 1) {
    kin::SplitCommandLine(lineage);
  } else {
    kin::SplitCommandLine(plain);
  }
  kin::expt::RunKinexpt();
  return 0;
}
