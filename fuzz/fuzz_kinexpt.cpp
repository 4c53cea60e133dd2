// Runs a whole kinexpt conversion on the fuzzed bytes as the KIN input; inputs of odd length
// are written as lineage-linked GEDCOM (/G), which reads the files the input names and
// leaves records out.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "kinexpt/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kin::FuzzMachine machine;
  machine.Start("IN.KIN", data, size);
  static constexpr std::string_view Arguments[] = {"IN.KIN", "OUT.GED", "/G"};
  const bool lineage = size % 2 == 1;
  machine.UseCommandLine(lineage, std::span(Arguments, lineage ? 3 : 2));
  kin::expt::RunKinexpt();
  return 0;
}
