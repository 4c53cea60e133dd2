// Runs a whole kinexpt conversion on the fuzzed bytes as the KIN input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/program_env.h"
#include "fuzz/fuzz_machine.h"
#include "kinexpt/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kin::FuzzMachine machine;
  machine.Start("IN.KIN", data, size);
  // The default output and the lineage-linked one (/G), which reads the files the input
  // names and leaves records out.
  const std::string_view arguments[] = {"IN.KIN", "OUT.GED"};
  kin::SplitCommandLine(arguments);
  kin::RunKinexpt();
  const std::string_view lineageArguments[] = {"IN.KIN", "OUT.GED", "/G"};
  kin::SplitCommandLine(lineageArguments);
  kin::RunKinexpt();
  return 0;
}
