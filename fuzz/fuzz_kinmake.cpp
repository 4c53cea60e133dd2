// Runs a whole kinmake conversion on the fuzzed bytes as the GEDCOM input; inputs of odd
// length are read as GEDCOM of today (/G).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "kinmake/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kin::FuzzMachine machine;
  machine.Start("IN.GED", data, size);
  static constexpr std::string_view Arguments[] = {"IN.GED", "OUT.KIN", "/G"};
  const bool lineage = size % 2 == 1;
  machine.UseCommandLine(lineage, std::span(Arguments, lineage ? 3 : 2));
  kin::make::RunKinmake();
  return 0;
}
