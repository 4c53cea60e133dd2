// Micro-benchmarks of kinmake's per-line work: splitting GEDCOM lines, the date and place
// conversions, the name split, the recognition of carried note lines, the reset of a run and
// the intake of the lines of a file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "bench/line_files.h"
#include "common/packed_date.h"
#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kin_lines.h"
#include "kinformat/record_text_file.h"
#include "kinmake/gedcom_dates.h"
#include "kinmake/gedcom_reader.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/personal_names.h"
#include "kinmake/places.h"
#include "kinmake/record_text_files.h"
#include "kinmake/records.h"
#include "kinmake/words.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/test_drive.h"

namespace kin::make {
namespace {

// Trimmed GEDCOM lines in the mix of a family file; none of them raises a message.
constexpr std::array<std::string_view, 12> GedcomLines = {
    "0 @I1234@ INDI",
    "1 NAME Mary Ann Elizabeth /Smith-Jones/",
    "1 SEX F",
    "1 BIRT",
    "2 DATE 25 DEC 1900",
    "2 PLAC Springfield, Sangamon, Illinois, USA",
    "1 DEAT",
    "2 DATE ABT 1950",
    "1 FAMS @F3@",
    "1 FAMC @F12@",
    "1 NOTE the family moved to the farm near the old mill",
    "2 CONT census lists him as a farmer"};

constexpr std::array<std::string_view, 12> GedcomDates = {
    "25 DEC 1900",       "DEC 1900",           "1900",       "ABT 1900",     "abt. 3 feb 1777",
    "BEF 12 MAR 1850",   "AFT 1 JANUARY 1900", "CIRCA 1850", "JUNE 5, 1901", "12/25/1900",
    "BET 1900 AND 1910", "Abt 12-25-1900"};

constexpr std::array<std::string_view, 10> GedcomPlaces = {
    "Springfield, Sangamon, Illinois, USA",
    "Fairfax County, Virginia",
    "Boston, MA",
    "Ohio",
    "Albany, New York",
    "London, England",
    "Lexington, Fayette Co., Kentucky",
    "Rural Route 2, Elm Grove, Marshall County, West Virginia",
    "De Soto, Mississippi",
    "Salem"};

constexpr std::array<std::string_view, 8> GedcomNames = {"John /Smith/",
                                                         "John Henry /Smith/",
                                                         "Mary Ann Elizabeth Louise /Smith-Jones/",
                                                         "/Smith/",
                                                         "John/Smith/",
                                                         "Agnes Clara /Fischer/",
                                                         "Thomas Hans George /Weber/",
                                                         "Karl /Weber/"};

// The first lines of record text files: plain notes and carried fields.
constexpr std::array<std::string_view, 9> TextFileLines = {
    "1 NOTE the family moved to the farm near the old mill",
    "1 NOTE AKA  - Bill",
    "1 NOTE census lists him as a farmer",
    "1 OCCU FOOT - Farmer",
    "1 NOTE BIRT - born at home",
    "1 NOTE FILE - C:\\OLD\\PER00007.TXT",
    "1 REFN NOTE - REF-929543-182",
    "1 NOTE CHR - at the parish church",
    "1 NOTE buried near the church"};

// Splits the lines in turn, as the reader does, one an iteration.
void SplitInTurn(benchmark::State& state, std::span<const std::string_view> lines) {
  std::size_t k = 0;
  for (auto _ : state) {
    Import.lineText.Assign(lines[k++ % lines.size()]);
    SplitGedcomLine();
    benchmark::DoNotOptimize(Import.tag);
    benchmark::DoNotOptimize(Import.value);
  }
  state.SetItemsProcessed(state.iterations());
}

void SplitGedcomLines(benchmark::State& state) {
  SplitInTurn(state, GedcomLines);
}
BENCHMARK(SplitGedcomLines);

void GedcomDatesToText(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    DateText text = GedcomDateToText(GedcomDates[k++ % GedcomDates.size()]);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GedcomDatesToText);

// The whole date conversion of a DATE line: text, pack, format.
void GedcomDatesToField(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    Text field = GedcomDateToField(GedcomDates[k++ % GedcomDates.size()]);
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GedcomDatesToField);

// The form half of all dates take, "25 DEC 1900".
void CommonDatesToField(benchmark::State& state) {
  constexpr std::string_view Dates[] = {"25 DEC 1900", "3 MAR 1777", "14 JUL 1850", "1 JAN 2001"};
  std::size_t k = 0;
  for (auto _ : state) {
    Text field = GedcomDateToField(Dates[k++ % 4]);
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CommonDatesToField);

void ConvertPlaces(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    PlaceLines lines = ConvertPlace(GedcomPlaces[k++ % GedcomPlaces.size()]);
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertPlaces);

void SplitNames(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    NameParts parts = SplitName(GedcomNames[k++ % GedcomNames.size()]);
    benchmark::DoNotOptimize(parts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SplitNames);

// What the second pass does for a record with a text file: every one of its first nine
// lines that may carry a field tried against every carried prefix.
void RecogniseCarriedFields(benchmark::State& state) {
  for (auto _ : state) {
    int taken = 0;
    for (std::string_view line : TextFileLines) {
      if (!MayCarryField(line)) {
        continue;
      }
      for (const CarriedPrefix& prefix : CarriedPrefixes) {
        std::string_view rest;
        if (MatchCarriedPrefix(line, prefix.prefix, rest)) {
          ++taken;
          benchmark::DoNotOptimize(rest);
          break;
        }
      }
    }
    benchmark::DoNotOptimize(taken);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(TextFileLines.size()));
}
BENCHMARK(RecogniseCarriedFields);

// The start of every run (a fuzzer starts one for each input): the state record to its start
// values, the note-record index forgotten.
void ResetTheImportState(benchmark::State& state) {
  for (auto _ : state) {
    ResetImportState();
    benchmark::DoNotOptimize(Import);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ResetTheImportState);

void SplitPlaceWords(benchmark::State& state) {
  const CharSet delimiters(" ,");
  std::array<std::string_view, 10> words;
  std::size_t k = 0;
  for (auto _ : state) {
    const int count = SplitWords(GedcomPlaces[k++ % GedcomPlaces.size()], delimiters, words.data(),
                                 static_cast<int>(words.size()));
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(words);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SplitPlaceWords);

// The KIN output of the second pass goes to the null device, so that a benchmark measures the
// work, not a disk; the device is opened here and handed to the output.
bool OpenNullKinOutput(benchmark::State& state) {
  ResetImportState();
  Import.firstPass = false;
  Files.output.handle = ::open("/dev/null", O_WRONLY);
  if (Files.output.handle < 0) {
    state.SkipWithError("the null device cannot be opened");
    return false;
  }
  return true;
}

// A PLAC line of the second pass: converted and its DETL and ADR lines written.
void WritePlaces(benchmark::State& state) {
  if (!OpenNullKinOutput(state)) {
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    Import.value.Assign(GedcomPlaces[k++ % GedcomPlaces.size()]);
    WritePlaceLines();
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WritePlaces);

// The first NAME line of an individual in the second pass: split and its lines written. None
// of the names raises a message.
void ConvertNames(benchmark::State& state) {
  if (!OpenNullKinOutput(state)) {
    return;
  }
  Import.isIndividual = true;
  std::size_t k = 0;
  for (auto _ : state) {
    Import.nameSeen = false;
    Import.value.Assign(GedcomNames[k++ % GedcomNames.size()]);
    ConvertName();
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertNames);

// The two line builders of the writer: a field line ("1 FIRS John") and a line echoed with
// its tag ("1 SEX F"), one of each an iteration.
void WriteFieldAndTaggedLines(benchmark::State& state) {
  if (!OpenNullKinOutput(state)) {
    return;
  }
  Import.level = '1';
  Import.value.Assign("F");
  std::size_t k = 0;
  for (auto _ : state) {
    WriteFieldLine(GivenNameLine, GedcomPlaces[k++ % GedcomPlaces.size()]);
    EchoWithTag("SEX ");
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(WriteFieldAndTaggedLines);

// The date forms of a generated bench file in about their shares: day, month and year half of
// them, then month and year, a year, qualifiers, numeric dates, ranges and phrases.
constexpr std::array<std::string_view, 40> GeneratedDates = {"25 DEC 1900",
                                                             "14 JUL 1850",
                                                             "30 APR 1777",
                                                             "11 MAY 1901",
                                                             "28 SEP 1933",
                                                             "19 JUN 1812",
                                                             "22 OCT 1799",
                                                             "10 NOV 1888",
                                                             "3 MAR 1777",
                                                             "7 AUG 1860",
                                                             "1 JAN 2001",
                                                             "9 FEB 1920",
                                                             "DEC 1900",
                                                             "JUL 1850",
                                                             "MAR 1702",
                                                             "1900",
                                                             "1850",
                                                             "ABT 1900",
                                                             "ABT 1745",
                                                             "BEF 12 MAR 1850",
                                                             "BEF 2 JUN 1790",
                                                             "CIRCA 1850",
                                                             "3/25/1900",
                                                             "015 07-  -1722",
                                                             "CAL 1900",
                                                             "BET 1900 AND 1910",
                                                             "FROM 1900 TO 1910",
                                                             "EST 1850",
                                                             "1900?",
                                                             "(1900)",
                                                             "1 2 3 4 5 1900",
                                                             "BEFORE 1900",
                                                             "010 1887",
                                                             "ABOUT 1900",
                                                             "25.12.1900",
                                                             "4/5/1900",
                                                             "Us1 05-06-1977",
                                                             "12 SEPT 1900",
                                                             "AFTER 5 JUN 1900",
                                                             "unk"};

// The whole conversion of a DATE line's value over the generated forms.
void GeneratedDatesToField(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    Text field = GedcomDateToField(GeneratedDates[k++ % GeneratedDates.size()]);
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GeneratedDatesToField);

// The searches the scan is checked against, over the same forms: what every date cost before
// the scan, and what the few it leaves still cost.
void SearchedGeneratedDatesToText(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    DateText text = SearchedDateText(GeneratedDates[k++ % GeneratedDates.size()]);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SearchedGeneratedDatesToText);

void ScannedGeneratedDatesToText(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    DateText text;
    const bool scanned = ScannedDateText(GeneratedDates[k++ % GeneratedDates.size()], text);
    benchmark::DoNotOptimize(scanned);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScannedGeneratedDatesToText);

// What the first pass asks of every line among the first nine of a record text file: may it
// carry a field? The same lines as RecogniseCarriedFields, through the quick test.
void TellCarryingLines(benchmark::State& state) {
  for (auto _ : state) {
    int carrying = 0;
    for (std::string_view line : TextFileLines) {
      carrying += CarriesField(line) ? 1 : 0;
    }
    benchmark::DoNotOptimize(carrying);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(TextFileLines.size()));
}
BENCHMARK(TellCarryingLines);

// The name of an individual's text file at every record line, as the record takes it, and
// as it was formed before: from the folder each time, and expanded for the file's creation.
void NameRecordTextFiles(benchmark::State& state) {
  ResetImportState();
  Import.textDirectory = "C:\\GENEALOGY\\FAMILY";
  std::uint16_t number = 0;
  for (auto _ : state) {
    UseRecordTextFile(RecordKind::Individual, number++);
    benchmark::DoNotOptimize(Import.textFileName);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NameRecordTextFiles);

void NameRecordTextFilesAfresh(benchmark::State& state) {
  const Text directory("C:\\GENEALOGY\\FAMILY");
  std::uint16_t number = 0;
  for (auto _ : state) {
    const Text name = IndividualTextFileName(directory.View(), number++);
    benchmark::DoNotOptimize(name);
    const Text fullName = ExpandPath(name.View());
    benchmark::DoNotOptimize(fullName);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NameRecordTextFilesAfresh);

// A level-1 line of each kind the records hold, told and converted as the second pass does.
// Its KIN lines are built in the output's buffer, which is emptied before it would be written
// out: the writing is not measured here.
void ConvertLevelOneLines(benchmark::State& state) {
  constexpr std::array<std::string_view, 8> lines = {"1 SEX  M",    "1 BIRT",       "1 DEAT",
                                                     "1 FAMS @F3@", "1 FAMC @F12@", "1 CHR ",
                                                     "1 BURI",      "1 REFN 1234"};
  ResetImportState();
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string_view line = lines[k++ % lines.size()];
    Import.level = line[0];
    Import.tag.Assign(line.substr(2, 4));
    Import.value.Assign(line.substr(std::min<std::size_t>(line.size(), 7)));
    ImportLevel1();
    if (Files.output.filled > FileBufferSize / 2) {
      Files.output.filled = 0;
    }
  }
  Files.output.filled = 0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertLevelOneLines);

// The intake of kinmake's passes: each line of a GEDCOM file of about 4 MB read, trimmed,
// copied into the state record, split, and counted on the console, as ReadGedcomLine does
// for every line. Standard output goes to the null device meanwhile, so the counter is
// written out as in a run; the file is opened again at its end, outside the timing.
template <typename Lines>
void ReadLinesOfFile(benchmark::State& state, const Lines& lines) {
  TestDrive drive;
  WriteLinesFile(drive, lines);
  const ConsoleToNull console;
  if (!console.Ready()) {
    state.SkipWithError("standard output cannot be sent to the null device");
    return;
  }
  ResetImportState();
  if (OpenTextInput(Files.input, "C:\\LINES.GED") != 0) {
    state.SkipWithError("the GEDCOM file cannot be opened");
    return;
  }
  for (auto _ : state) {
    if (!ReadGedcomLine()) {
      state.PauseTiming();
      CloseTextInput(Files.input);
      OpenTextInput(Files.input, "C:\\LINES.GED");
      state.ResumeTiming();
      continue;
    }
    benchmark::DoNotOptimize(Import.value);
  }
  CloseTextInput(Files.input);
  state.SetItemsProcessed(state.iterations());
}

void ReadGedcomLinesOfFile(benchmark::State& state) {
  ReadLinesOfFile(state, GedcomLines);
}
BENCHMARK(ReadGedcomLinesOfFile);

// A DATE line of the second pass in the forms the generated files hold: converted and written.
void WriteDates(benchmark::State& state) {
  if (!OpenNullKinOutput(state)) {
    return;
  }
  Import.level = '2';
  Import.tag.Assign("DATE");
  std::size_t k = 0;
  for (auto _ : state) {
    Import.value.Assign(GeneratedDates[k++ % GeneratedDates.size()]);
    WriteDateLine();
  }
  CloseTextOutput(Files.output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriteDates);

// The first lines of records, as the reader splits them: individuals and families.
constexpr std::array<std::string_view, 4> RecordLines = {"0 @I1@ INDI", "0 @I12345@ INDI",
                                                         "0 @F7@ FAM", "0 @F604@ FAM"};

void SplitRecordLines(benchmark::State& state) {
  SplitInTurn(state, RecordLines);
}
BENCHMARK(SplitRecordLines);

// Places whose words name regions, nearly name them or share their first letters: the region
// search's length filter and hashed lookup.
constexpr std::array<std::string_view, 8> RegionPlaces = {"Elm Grove, Lincoln Co., Indiana",
                                                          "Springfield Illinois",
                                                          "Paris, France",
                                                          "Mississippi River, MS",
                                                          "Lincoln, Nebraska, USA",
                                                          "new york",
                                                          "Ohioville, Ohi, Oh",
                                                          "Nevada City, Nevadas"};

void FindRegionsOfPlaces(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    PlaceLines lines = ConvertPlace(RegionPlaces[k++ % RegionPlaces.size()]);
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FindRegionsOfPlaces);

// Names of more than 64 characters, whose words are found one by one: beside SplitNames,
// whose names are found from masks.
constexpr std::array<std::string_view, 3> LongNames = {
    "Maximilian Bartholomew Alexander Constantin Friedrich /Hohenzollern-Sigmaringen/",
    "John /Smith/                                                          Jr.",
    "Anna Maria Theresia Walburga Amalia Christina /von Habsburg-Lothringen/ Sr."};

void SplitLongNames(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    NameParts parts = SplitName(LongNames[k++ % LongNames.size()]);
    benchmark::DoNotOptimize(parts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SplitLongNames);

// Surnames as SplitName leaves them: between slashes, without, and with a slash inside.
void LeaveOutSlashes(benchmark::State& state) {
  const std::array<BoundedText<NamePartCapacity>, 5> surnames = {
      BoundedText<NamePartCapacity>("/Smith/"), BoundedText<NamePartCapacity>("/Smith-Jones/"),
      BoundedText<NamePartCapacity>("Weber"), BoundedText<NamePartCapacity>("/Van der/Berg"),
      BoundedText<NamePartCapacity>("/Abcdefghijklmnopqrstu/")};
  std::size_t k = 0;
  for (auto _ : state) {
    BoundedText<NamePartCapacity> last = WithoutSlashes(surnames[k++ % surnames.size()]);
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LeaveOutSlashes);

// The record numbers of the line reader, read in one step and by the general reading.
constexpr std::array<std::string_view, 4> RecordNumbers = {"00000", "00011", "12344", "65534"};

void ReadRecordNumbers(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    std::int32_t number = 0;
    benchmark::DoNotOptimize(ReadFiveDigits(RecordNumbers[k++ % RecordNumbers.size()], number));
    benchmark::DoNotOptimize(number);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReadRecordNumbers);

void ReadRecordNumbersAsWholeNumbers(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    std::int32_t number = 0;
    benchmark::DoNotOptimize(ReadWholeNumber(RecordNumbers[k++ % RecordNumbers.size()], number));
    benchmark::DoNotOptimize(number);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReadRecordNumbersAsWholeNumbers);

// The end of records in the second pass: most with no pending field, one in four with a note.
void EndRecords(benchmark::State& state) {
  ResetImportState();
  std::size_t k = 0;
  for (auto _ : state) {
    if (k++ % 4 == 0) {
      Carried(CarriedField::Note).Assign("a note");
    }
    WritePendingFields();
    if (Files.output.filled > FileBufferSize / 2) {
      Files.output.filled = 0;
    }
  }
  Files.output.filled = 0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EndRecords);

// Lines whose value is a plain cross-reference: its five digits one lower come from the
// digits read.
constexpr std::array<std::string_view, 4> CrossReferenceLines = {"1 FAMS @F12@", "1 FAMC @F3962@",
                                                                 "1 HUSB @I1@", "1 WIFE @I12345@"};

void SplitCrossReferenceLines(benchmark::State& state) {
  SplitInTurn(state, CrossReferenceLines);
}
BENCHMARK(SplitCrossReferenceLines);

// Event lines without a value, of three and four characters: the common split takes both.
constexpr std::array<std::string_view, 4> EventLines = {"1 CHR", "1 DIV", "1 BIRT", "1 DEAT"};

void SplitEventLines(benchmark::State& state) {
  SplitInTurn(state, EventLines);
}
BENCHMARK(SplitEventLines);

// Notes and places of 64 to 200 characters: beyond the first 64 bytes, where the short-line
// read once stopped, read, trimmed, taken, split and counted as ReadGedcomLinesOfFile does.
void ReadLongGedcomLinesOfFile(benchmark::State& state) {
  std::array<std::string, 6> longLines;
  for (std::size_t k = 0; k < longLines.size(); ++k) {
    longLines[k] = "1 NOTE " + std::string(60 + 27 * k, static_cast<char>('a' + k));
  }
  ReadLinesOfFile(state, longLines);
}
BENCHMARK(ReadLongGedcomLinesOfFile);

}  // namespace
}  // namespace kin::make

BENCHMARK_MAIN();
