// Micro-benchmarks of kinexpt's per-line work: splitting KIN lines, assembling the PLAC
// line of an event from its detail and address lines, converting field lines, and writing
// lines back and links.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <array>
#include <string_view>

#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kin_reader.h"
#include "kinexpt/level2_lines.h"
#include "kinexpt/places.h"
#include "kinexpt/records.h"
#include "platform/drive_table.h"
#include "platform/files.h"

namespace kin::expt {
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

// Lines as they are read, some with blanks at their ends: trimmed and split.
constexpr std::array<std::string_view, 8> ReadLines = {"0 INDI 01233",
                                                       "1 SEX  F",
                                                       "1 EVT1 ",
                                                       "2 DATE 000 12-25-1900",
                                                       "2 ADR4 Illinois",
                                                       "1 MREC 00002",
                                                       "1 LAST Smith-Jones",
                                                       "2 DETL Springfield Sangamon USA  "};

void SplitReadKinLines(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SplitReadKinLine(ReadLines[k++ % ReadLines.size()]));
    benchmark::DoNotOptimize(Export.value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SplitReadKinLines);

// The GEDCOM output goes to the null device, so that a benchmark measures the work, not a
// disk. A text output is never created on a device: the device is opened here and handed
// to the output.
bool OpenNullOutput(benchmark::State& state) {
  ResetExportState();
  Files.output.handle = ::open("/dev/null", O_WRONLY);
  if (Files.output.handle < 0) {
    state.SkipWithError("the null device cannot be opened");
    return false;
  }
  return true;
}

// The place of an event: each address line added at its position, then the PLAC line
// written.
void AssemblePlaces(benchmark::State& state) {
  if (!OpenNullOutput(state)) {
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
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AssemblePlaces);

struct EchoedLine {
  char level;
  std::string_view tag;
  std::string_view value;
};

// Lines written back as they are read: dates, sexes, reference numbers, record lines.
constexpr std::array<EchoedLine, 6> EchoedLines = {{
    {'2', "DATE", "000 12-25-1900"},
    {'1', "SEX", "F"},
    {'2', "DATE", "Abt   -  -1877"},
    {'1', "REFN", "279351"},
    {'0', "@I1234@", "INDI"},
    {'0', "@F567@", "FAM"},
}};

void EchoLines(benchmark::State& state) {
  if (!OpenNullOutput(state)) {
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    const EchoedLine& line = EchoedLines[k++ % EchoedLines.size()];
    Export.level = line.level;
    Export.tag = line.tag;
    Export.value = line.value;
    EchoLine();
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EchoLines);

struct FieldLine {
  std::string_view tag;
  std::string_view value;
};

// The level-1 lines of an individual as kinmake writes them, found in the field table and
// converted: the name pieces, the sex, an event, a reference number and the links.
constexpr std::array<FieldLine, 9> FieldLines = {{
    {"FIRS", "Mary Ann"},
    {"MIDD", "Elizabeth"},
    {"LAST", "Smith-Jones"},
    {"SEX", " F"},
    {"EVT1", ""},
    {"NUMB", "279351"},
    {"MREC", "00002"},
    {"PREC", "00011"},
    {"HUSB", "01234"},
}};

void ConvertFieldLines(benchmark::State& state) {
  if (!OpenNullOutput(state)) {
    return;
  }
  Export.level = '1';
  Export.isIndividual = true;
  std::size_t k = 0;
  for (auto _ : state) {
    const FieldLine& line = FieldLines[k++ % FieldLines.size()];
    Export.tag = line.tag;
    Export.value = line.value;
    ConvertLevel1();
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertFieldLines);

// Link lines as kinmake writes them: five digits with their leading zeros.
constexpr std::array<std::string_view, 5> LinkNumbers = {"00000", "00011", "00123", "01234",
                                                         "32766"};

void WriteLinks(benchmark::State& state) {
  if (!OpenNullOutput(state)) {
    return;
  }
  Export.level = '1';
  std::size_t k = 0;
  for (auto _ : state) {
    Export.value = LinkNumbers[k++ % LinkNumbers.size()];
    WriteCrossReference('F', "FAMS");
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriteLinks);

// The sub-lines of events as kinmake writes them: dates written back, detail and address
// lines gathered into places, each place written before the next event.
constexpr std::array<FieldLine, 8> EventSubLines = {{
    {"DATE", "000 06-01-1767"},
    {"DETL", "Elm Grove"},
    {"ADR3", "Lincoln Co."},
    {"ADR4", "Indiana"},
    {"", ""},
    {"DATE", "Abt   -  -1823"},
    {"ADR4", "Ireland"},
    {"", ""},
}};

void ConvertEventSubLines(benchmark::State& state) {
  if (!OpenNullOutput(state)) {
    return;
  }
  Export.isIndividual = true;
  std::size_t k = 0;
  for (auto _ : state) {
    const FieldLine& line = EventSubLines[k++ % EventSubLines.size()];
    if (line.tag.empty()) {
      WritePendingPlace();
    } else {
      Export.level = '2';
      Export.tag = line.tag;
      Export.value = line.value;
      ConvertLevel2();
    }
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertEventSubLines);

// The event lines of an individual and of a family: each GEDCOM event line written.
constexpr std::array<std::string_view, 4> EventTags = {"EVT1", "EVT2", "EVT3", "EVT4"};

void ConvertEvents(benchmark::State& state) {
  if (!OpenNullOutput(state)) {
    return;
  }
  Export.level = '1';
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t n = k++;
    Export.isIndividual = n % 8 < 4;
    Export.isFamily = !Export.isIndividual;
    Export.tag = EventTags[n % (Export.isFamily ? 2 : 4)];
    Export.value = {};
    ConvertEvent();
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertEvents);

// Record lines as kinmake writes them: each given its identifier and written.
constexpr std::array<FieldLine, 4> RecordLines = {{
    {"INDI", "00000"},
    {"INDI", "01233"},
    {"FAM", "00011"},
    {"INDI", "32766"},
}};

void ConvertRecordLines(benchmark::State& state) {
  if (!OpenNullOutput(state)) {
    return;
  }
  Export.level = '0';
  std::size_t k = 0;
  for (auto _ : state) {
    const FieldLine& line = RecordLines[k++ % RecordLines.size()];
    Export.tag = line.tag;
    Export.value = line.value;
    ConvertLevel0();
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertRecordLines);

}  // namespace
}  // namespace kin::expt

BENCHMARK_MAIN();
