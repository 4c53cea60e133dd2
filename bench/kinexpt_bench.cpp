// Micro-benchmarks of kinexpt's per-line work: splitting KIN lines and assembling the
// PLAC line of an event from its detail and address lines.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "kinexpt/export_state.h"
#include "kinexpt/kin_reader.h"
#include "kinexpt/places.h"
#include "platform/drive_table.h"
#include "platform/files.h"
#include "platform/test_drive.h"

namespace kin {
namespace {

// Trimmed KIN lines in the mix of a file that kinmake wrote.
constexpr std::array<std::string_view, 12> KinLines = {"0 INDI 01233",
                                                       "1 FIRS Mary Ann",
                                                       "1 MIDD Elizabeth",
                                                       "1 LAST Smith-Jones",
                                                       "1 SEX  F",
                                                       "1 EVT1",
                                                       "2 DATE 000 12-25-1900",
                                                       "2 DETL Springfield Sangamon USA",
                                                       "2 ADR4 Illinois",
                                                       "1 MREC 00002",
                                                       "1 PREC 00011",
                                                       "1 FILE C:\\GEN\\PER01233.TXT"};

struct AddressLine {
  std::string_view tag;
  std::string_view value;
};

// The address lines of four places, each ended by an empty tag.
constexpr std::array<AddressLine, 12> PlaceLines = {{
    {"DETL", "Springfield Sangamon USA"},
    {"ADR4", "Illinois"},
    {"", ""},
    {"ADR3", "Fairfax County"},
    {"ADR4", "Virginia"},
    {"", ""},
    {"DETL", "Lexington"},
    {"ADR3", "Fayette Co."},
    {"ADR4", "Kentucky"},
    {"", ""},
    {"DETL", "Salem"},
    {"", ""},
}};

void SplitKinLines(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    SplitKinLine(KinLines[k++ % KinLines.size()]);
    benchmark::DoNotOptimize(Export.value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SplitKinLines);

// The place of an event: each address line added at its position, then the PLAC line
// written, to the null device so that the benchmark measures the work, not a disk.
void AssemblePlaces(benchmark::State& state) {
  TestDrive drive;
  ::setenv("KIN_DRIVE_N", "/dev", 1);
  ResetDrives();
  ResetExport();
  if (CreateTextOutput(Files.output, "N:\\NULL") != 0) {
    state.SkipWithError("the null device cannot be opened");
    ::unsetenv("KIN_DRIVE_N");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    const AddressLine& line = PlaceLines[k++ % PlaceLines.size()];
    if (line.tag.empty()) {
      WritePendingPlace();
    } else {
      Export.tag = line.tag;
      Export.value = line.value;
      AddAddressLine();
    }
  }
  CloseTextOutput(Files.output);
  ::unsetenv("KIN_DRIVE_N");
  ResetDrives();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AssemblePlaces);

}  // namespace
}  // namespace kin

BENCHMARK_MAIN();
