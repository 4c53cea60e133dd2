// Runs whole kinexpt conversions under a fault chosen by the first bytes of the input (see
// fault_runs.h); the rest is the KIN input.
#include <cstddef>
#include <cstdint>

#include "fuzz/fault_runs.h"
#include "kinexpt/driver.h"

namespace {

constexpr std::string_view EarlierGed =
    "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Earlier /Run/\r\n0 TRLR\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kin::ConvertUnderFault({"IN.KIN", "OUT.GED", EarlierGed, kin::expt::RunKinexpt}, data, size);
  return 0;
}
