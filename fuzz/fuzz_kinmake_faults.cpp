// Runs whole kinmake conversions under a fault chosen by the first bytes of the input (see
// fault_runs.h); the rest is the GEDCOM input.
#include <cstddef>
#include <cstdint>

#include "fuzz/fault_runs.h"
#include "kinmake/driver.h"

namespace {

constexpr std::string_view EarlierKin = "0 HEAD \r\n0 INDI 00000\r\n1 FIRS Earlier\r\n0 TRLR\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kin::ConvertUnderFault({"IN.GED", "OUT.KIN", EarlierKin, kin::make::RunKinmake}, data, size);
  return 0;
}
