// Micro-benchmarks of the common routines on the converters' hot path: the trims, the UTF-8
// check, word extraction, date packing and rendering, texts built from pieces, reading text
// lines from a file and writing lines of pieces, host names of files, and the live line
// counter on the console.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/line_files.h"
#include "common/bounded_text.h"
#include "common/packed_date.h"
#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "platform/console.h"
#include "platform/drive_table.h"
#include "platform/files.h"
#include "platform/host_names.h"
#include "platform/test_drive.h"

namespace kin {
namespace {

// Lines as a GEDCOM or KIN reader meets them, some with blanks at their ends.
constexpr std::array<std::string_view, 8> SampleLines = {
    "0 @I1234@ INDI",
    "1 NAME Mary Ann Elizabeth /Smith-Jones/",
    "2 DATE 25 DEC 1900  ",
    "2 PLAC Springfield, Sangamon, Illinois, USA",
    "   1 SEX M",
    "1 NOTE the family moved to the farm near the old mill in the spring of that year\t",
    "2 CONT census lists him as a farmer",
    "1 FAMS @F3@"};

constexpr std::array<std::string_view, 6> SampleDates = {"25 DEC 1900",     "ABT 1900",
                                                         "abt. 3 feb 1777", "AFT 1 JANUARY 1900",
                                                         "12/25/1900",      "BET 1900 AND 1910"};

constexpr std::array<std::string_view, 5> SampleDateTexts = {
    "??? 12-25-1900", "??? 12-  -1900", "008   -  -1900", "013   -  -    ", "Abt 01-05-1901"};

const CharSet DateDelimiters(" ,-./");

void TrimBlanksOfLines(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    Text trimmed = TrimBlanks(SampleLines[k++ % SampleLines.size()]);
    benchmark::DoNotOptimize(trimmed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrimBlanksOfLines);

void TrimmedViewOfLines(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    std::string_view trimmed = TrimmedView(SampleLines[k++ % SampleLines.size()]);
    benchmark::DoNotOptimize(trimmed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrimmedViewOfLines);

// The UTF-8 check every lineage-linked line goes through, by words of ASCII and one sequence
// at a time.
template <bool (*Check)(std::string_view)>
void CheckUtf8OfLines(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    bool valid = Check(SampleLines[k++ % SampleLines.size()]);
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CheckUtf8OfLines<IsValidUtf8>)->Name("IsValidUtf8OfLines");
BENCHMARK(CheckUtf8OfLines<IsValidUtf8BySequence>)->Name("IsValidUtf8BySequenceOfLines");

// The five words of a date, each looked up from the first character again.
void NthWordFiveWordsOfDate(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string_view date = SampleDates[k++ % SampleDates.size()];
    for (std::uint8_t n = 1; n <= 5; ++n) {
      Text word = NthWord(n, date, DateDelimiters);
      benchmark::DoNotOptimize(word);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NthWordFiveWordsOfDate);

void NthWordViewFiveWordsOfDate(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string_view date = SampleDates[k++ % SampleDates.size()];
    for (std::uint8_t n = 1; n <= 5; ++n) {
      std::string_view word = NthWordView(n, date, DateDelimiters);
      benchmark::DoNotOptimize(word);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NthWordViewFiveWordsOfDate);

void ParseDateTexts(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    PackedDate date = ParseDateText(SampleDateTexts[k++ % SampleDateTexts.size()]);
    benchmark::DoNotOptimize(date);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseDateTexts);

void FormatDateField(benchmark::State& state) {
  std::array<PackedDate, SampleDateTexts.size()> dates{};
  for (std::size_t k = 0; k < dates.size(); ++k) {
    dates[k] = ParseDateText(SampleDateTexts[k]);
  }
  std::size_t k = 0;
  for (auto _ : state) {
    Text field = FormatDate(dates[k++ % dates.size()], "Ff. MM-DD-YYYY");
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatDateField);

void UpperTextOfDate(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    Text upper = UpperText(SampleDates[k++ % SampleDates.size()]);
    benchmark::DoNotOptimize(upper);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UpperTextOfDate);

// Reading a file of about 4 MB line by line through the platform layer, with `read` taking
// the next line into `line` (false at the end); the file is opened again whenever it is at
// its end, outside the timing.
template <typename Line, typename Read>
void ReadLinesOfFile(benchmark::State& state, Line& line, Read read) {
  TestDrive drive;
  WriteLinesFile(drive, SampleLines);
  static TextInput input;
  if (OpenTextInput(input, "C:\\LINES.GED") != 0) {
    state.SkipWithError("the line file cannot be opened");
    return;
  }
  std::int64_t characters = 0;
  for (auto _ : state) {
    if (!read(input, line)) {
      state.PauseTiming();
      CloseTextInput(input);
      OpenTextInput(input, "C:\\LINES.GED");
      state.ResumeTiming();
      continue;
    }
    characters += static_cast<std::int64_t>(std::string_view(line).size()) + 2;
    benchmark::DoNotOptimize(line);
  }
  CloseTextInput(input);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(characters);
}

// Each line copied into a text.
void ReadTextLinesOfFile(benchmark::State& state) {
  Text line;
  ReadLinesOfFile(state, line,
                  [](TextInput& input, Text& into) { return ReadTextLine(input, into); });
}
BENCHMARK(ReadTextLinesOfFile);

// The same lines handed on as views into the file's buffer, as the converters read them.
void ReadTextLineViewsOfFile(benchmark::State& state) {
  std::string_view line;
  ReadLinesOfFile(state, line, [](TextInput& input, std::string_view& into) {
    return ReadTextLineView(input, into);
  });
}
BENCHMARK(ReadTextLineViewsOfFile);

// Name and place pieces as a KIN file has them.
constexpr std::array<std::string_view, 16> SamplePieces = {
    "Mary",     "Ann",      "Elizabeth",         "/Smith-Jones/", "Springfield",   "Sangamon Co.",
    "Illinois", "USA",      "Fairfax County",    "Virginia",      "Old Mill Farm", "Lexington",
    "Fayette",  "Kentucky", "St. Mary's Church", "Salem"};

// Texts built from pieces, as a name or a place is: each piece appended after a blank, in
// an order that does not repeat soon.
void AppendTextPieces(benchmark::State& state) {
  std::uint32_t k = 1;
  Text text;
  for (auto _ : state) {
    k = k * 1103515245u + 12345u;
    const std::string_view piece = SamplePieces[(k >> 16) % SamplePieces.size()];
    if (text.Size() > 200) {
      text.Clear();
    }
    text.Append(' ');
    text.Append(piece);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AppendTextPieces);

// Lines written as pieces, as most GEDCOM lines are (level, tag, value), to the null device
// so that the benchmark measures the copying, not a disk. A text output is never created on
// a device, so the device is opened here and handed to the output.
void WriteTextLinesOfPieces(benchmark::State& state) {
  static TextOutput output;
  output.handle = ::open("/dev/null", O_WRONLY);
  if (output.handle < 0) {
    state.SkipWithError("the null device cannot be opened");
    return;
  }
  std::size_t k = 0;
  std::int64_t characters = 0;
  for (auto _ : state) {
    const std::string_view line = SampleLines[k++ % SampleLines.size()];
    const std::string_view tag = line.substr(2, 4);
    const std::string_view value = line.substr(std::min<std::size_t>(line.size(), 7));
    WriteTextLine(output, {line.substr(0, 2), tag, " ", value});
    characters += static_cast<std::int64_t>(9 + value.size());
  }
  CloseTextOutput(output);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(characters);
}
BENCHMARK(WriteTextLinesOfPieces);

// The host names of files in folders that are spelled in lower case on the host, as a run's
// marriage note files in such a folder are: every folder on the way is matched again for
// every file.
void ResolveNamesInLowerCaseFolders(benchmark::State& state) {
  TestDrive drive;
  drive.Write("s65535-notes/fresh/FAMILY.KIN", "0 HEAD\r\n");
  static HostName host;
  std::uint32_t k = 0;
  Text name;
  for (auto _ : state) {
    name.Assign("C:\\S65535-NOTES\\FRESH\\@F");
    name.Append(DecimalText(k++ % 30000));
    name.Append("@.TXT");
    benchmark::DoNotOptimize(ResolveHostName(name.View(), host));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ResolveNamesInLowerCaseFolders);

// The host names of a run's record text files in one folder: the whole DOS name resolved
// for each, and the file's name resolved in the folder's host name found once.
void ResolveTextFileNamesWhole(benchmark::State& state) {
  TestDrive drive;
  drive.Write("Genealogy/Family/Family.ged", "0 HEAD\r\n");
  static HostName host;
  std::uint16_t k = 0;
  Text name;
  for (auto _ : state) {
    name.Assign("C:\\GENEALOGY\\FAMILY\\PER");
    name.Append(FiveDigitText(k++).View());
    name.Append(".TXT");
    benchmark::DoNotOptimize(ResolveHostName(ExpandDosName(name.View()).View(), host));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ResolveTextFileNamesWhole);

void ResolveTextFileNamesInFolder(benchmark::State& state) {
  TestDrive drive;
  drive.Write("Genealogy/Family/Family.ged", "0 HEAD\r\n");
  static HostName folder;
  static HostName host;
  ResolveHostName("C:\\GENEALOGY\\FAMILY", folder);
  std::uint16_t k = 0;
  Text name;
  for (auto _ : state) {
    name.Assign("PER");
    name.Append(FiveDigitText(k++).View());
    name.Append(".TXT");
    benchmark::DoNotOptimize(ResolveNameInFolder(folder, name.View(), host));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ResolveTextFileNamesInFolder);

// The few names a run expands and resolves again and again (its files, its folder, the note
// file), as its checks, locks and opens do.
void ResolveARunsNamesAgain(benchmark::State& state) {
  TestDrive drive;
  drive.Write("Genealogy/FAMILY.KIN", "0 HEAD\r\n");
  drive.ChangeTo("Genealogy");
  constexpr std::string_view Names[] = {"FAMILY.KIN", "C:\\GENEALOGY\\FAMILY.GED", ".",
                                        "LORENOTE.TMP"};
  static HostName host;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ResolveHostName(ExpandDosName(Names[k++ % std::size(Names)]).View(), host));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ResolveARunsNamesAgain);

// A record text file created, written, closed and deleted again, by its DOS name and at its
// host name: the system calls are the same, the difference is the names' work.
void CreateTextFilesByName(benchmark::State& state) {
  TestDrive drive;
  drive.Write("Genealogy/Family.ged", "0 HEAD\r\n");
  static TextOutput file;
  for (auto _ : state) {
    CreateTextOutput(file, "C:\\GENEALOGY\\PER00001.TXT");
    WriteTextLine(file, "1 NOTE a note");
    CloseTextOutput(file);
    DeleteFile("C:\\GENEALOGY\\PER00001.TXT");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CreateTextFilesByName);

void CreateTextFilesAtHostName(benchmark::State& state) {
  TestDrive drive;
  drive.Write("Genealogy/Family.ged", "0 HEAD\r\n");
  static TextOutput file;
  static HostName folder;
  static HostName host;
  ResolveHostName("C:\\GENEALOGY", folder);
  for (auto _ : state) {
    ResolveNameInFolder(folder, "PER00001.TXT", host);
    CreateTextOutputAt(file, "C:\\GENEALOGY\\PER00001.TXT", host);
    WriteTextLine(file, "1 NOTE a note");
    CloseTextOutput(file);
    DeleteFileAt("C:\\GENEALOGY\\PER00001.TXT", host);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CreateTextFilesAtHostName);

// The live line counter as a converter shows it for every line read, one count after the
// other. Standard output goes to the null device meanwhile, so the console's buffer is
// written out as in a run, and the benchmark's report is left alone.
// Inlined into each benchmark, so the prefix is a constant there as in the converters.
[[gnu::always_inline]] inline void CountLines(benchmark::State& state, std::string_view prefix) {
  const ConsoleToNull console;
  if (!console.Ready()) {
    state.SkipWithError("standard output cannot be sent to the null device");
    return;
  }
  std::uint32_t number = 0;
  for (auto _ : state) {
    ConsoleCounter(prefix, ++number);
  }
  state.SetItemsProcessed(state.iterations());
}

void CountLinesOnConsole(benchmark::State& state) {
  CountLines(state, "LINE: ");
}
BENCHMARK(CountLinesOnConsole);

// Without a prefix, as kinmake shows it: the plain step tests the prefix by its size alone.
void CountLinesWithoutPrefix(benchmark::State& state) {
  CountLines(state, {});
}
BENCHMARK(CountLinesWithoutPrefix);

}  // namespace
}  // namespace kin

BENCHMARK_MAIN();
