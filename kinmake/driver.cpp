#include "kinmake/driver.h"

#include <array>
#include <string_view>

#include "common/banner.h"
#include "common/exit_status.h"
#include "common/messages.h"
#include "common/program_env.h"
#include "common/run_checks.h"
#include "common/text_utils.h"
#include "kinformat/kin_lines.h"
#include "kinformat/record_text_file.h"
#include "kinmake/dropped_lines.h"
#include "kinmake/gedcom_reader.h"
#include "kinmake/import_state.h"
#include "kinmake/kept_lines.h"
#include "kinmake/kin_writer.h"
#include "kinmake/line_errors.h"
#include "kinmake/lineage_lines.h"
#include "kinmake/note_records.h"
#include "kinmake/plain_numbering.h"
#include "kinmake/record_identifiers.h"
#include "kinmake/record_text_files.h"
#include "kinmake/records.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/drive_table.h"
#include "platform/files.h"
#include "platform/folder_locks.h"
#include "platform/interrupts.h"
#include "platform/runtime_error.h"

namespace kin::make {

namespace {

constexpr CharSet NameDelimiters(".");

// N, B and P are the switches of the other converter: accepted, and they change nothing.
// G reads the lineage-linked forms that the other converter writes with its /G.
// The first unknown switch is named on standard error.
void ReadSwitches() {
  Import.okToRun = true;
  for (std::uint8_t k = 1; k <= SwitchCount(); ++k) {
    const char letter = SwitchLetter(k);
    const char upper = UpperChar(letter);
    if (upper == 'N' || upper == 'B' || upper == 'P') {
      continue;
    }
    if (upper == 'G') {
      Import.lineageLinked = true;
      continue;
    }
    ShowUnknownSwitch(letter, Import.okToRun);
    Import.okToRun = false;
  }
}

// The input and output names from the command line or the keyboard; false when there
// are too many names.
bool TakeFileNames() {
  FileNamesGiven names;
  if (!ReadFileNames(
          {" Input file (.GED): ", "Output file (.KIN): ", "USE ==> KINMAKE GEDfile KINfile"},
          names)) {
    return false;
  }
  Import.inputName = names.inputName;
  Import.outputName = names.outputName;
  Import.inputNameCut = names.inputNameCut;
  Import.outputNameCut = names.outputNameCut;
  return true;
}

bool HasDot(const Text& name) {
  return name.View().find('.') != std::string_view::npos;
}

// Full paths and default extensions; the output is named after the input when not given.
void CompleteFileNames() {
  Import.inputName = FullPath(Import.inputName.View());
  if (Import.outputName.Empty()) {
    Import.outputName = NthWord(1, Import.inputName.View(), NameDelimiters);
  }
  if (!HasDot(Import.outputName)) {
    Import.outputName.Append(".KIN");
  }
  if (!HasDot(Import.inputName)) {
    Import.inputName.Append(".GED");
  }
  Import.outputName = FullPath(Import.outputName.View());
  Import.inputName = FullPath(Import.inputName.View());
}

// The directory of the input: the individuals' text files are created there.
void FindTextDirectory() {
  Import.textDirectory = FolderOf(Import.inputName.View());
}

// The names must name the files meant: a wildcard or a cut name is refused.
bool FileNamesAccepted() {
  const Text firstTextFile = IndividualTextFileName(Import.textDirectory.View(), 0);
  return CheckFileNames({{Import.inputName.View(), Import.inputNameCut},
                         {Import.outputName.View(), Import.outputNameCut},
                         {firstTextFile.View()}});
}

// No other run may write where this one writes: the KIN file's folder, the individuals'
// text files beside the input, the families' in the current folder.
bool FoldersFree() {
  return CheckFoldersFree({FolderOf(Import.outputName.View()).View(), Import.textDirectory.View(),
                           FullPath(".").View()});
}

void WriteFirstPassTitle() {
  ConsoleWriteLine("Pass1, extracting NOTES");
  ConsoleNewLine();
  ConsoleWriteLine("Please stand-by...");
  ConsoleNewLine();
}

void WriteSecondPassTitle() {
  ConsoleWrite("Pass2, Converting: ");
  ConsoleWriteLine(Import.inputName.View());
  ConsoleWrite("               To: ");
  ConsoleWriteLine(Import.outputName.View());
  ConsoleNewLine();
  ConsoleWriteLine("Please stand-by...");
  ConsoleNewLine();
}

void WriteFigure(std::string_view label, std::uint16_t figure) {
  ConsoleWrite(label);
  ConsoleWriteNumber(figure);
}

void WriteSummary() {
  WriteFigure("     Read: ", Import.linesRead);
  ConsoleWrite(" lines in: ");
  ConsoleWriteLine(Import.inputName.View());
  WriteFigure("    Wrote: ", Import.linesWritten);
  ConsoleWrite(" lines in: ");
  ConsoleWriteLine(Import.outputName.View());
  WriteFigure("  Persons: ", Import.persons);
  ConsoleNewLine();
  WriteFigure("Marriages: ", Import.marriages);
  ConsoleNewLine();
  WriteFigure("TextFiles: ", Import.textFiles);
  ConsoleNewLine();
  if (Import.lineageLinked) {
    WriteDroppedSummary();
    WriteSummaryCount("     Kept: ", Import.lineagePass.linksToNoRecord, " link to no record",
                      " links to no record");
    WriteSummaryCount(" Replaced: ", Import.joinedSource.decoder.replaced,
                      " character that code page 437 lacks",
                      " characters that code page 437 lacks");
    WriteSummaryCount("   Errors: ", Import.errorLines, " line", " lines");
  } else if (Import.noteRecordsSeen) {
    ConsoleWriteLine(NoteRecordsHint);
  }
}

// More records of a kind than a KIN file can number: their text files would be shared and
// their numbers would repeat, so nothing of this run stays and the earlier KIN file and text
// files are kept.
int RefuseOverLimit() {
  RemoveUnfinishedTextFiles();
  CheckIo(CloseTextInput(Files.input));
  CloseTextOutput(Files.output);
  ConsoleNewLine();
  const bool individuals = Import.limitKind == RecordKind::Individual;
  ConsoleWriteLine(individuals ? TooManyIndividualsMessage : TooManyFamiliesMessage);
  ReportFileFailure(Import.inputName.View(),
                    individuals ? "more than 65536 individuals" : "more than 65536 families");
  return RefusedExit;
}

// Another program changed the input between or during the passes: the second would not
// read what the first read, so nothing of this run stays and the earlier KIN file is kept.
int RefuseChangedInput() {
  RemoveUnfinishedTextFiles();
  DiscardRecordsFile();
  CheckIo(CloseTextInput(Files.input));
  CloseTextOutput(Files.output);
  ConsoleNewLine();
  ConsoleWrite(InputChangedMessage);
  ConsoleWriteLine(Import.inputName.View());
  ReportFileFailure(Import.inputName.View(), "the file changed while it was converted");
  return RefusedExit;
}

// Converts the input in two passes; the KIN file takes its place only when both ran and
// read the same file with the same bytes. The input is looked at when the first pass ends
// and when the second ends, not at every line.
int Convert() {
  CheckIo(OpenRunInput(Files.input, Import.inputName.View()));
  if (!CheckInputReadable(Files.input, Import.inputName.View())) {
    return RefusedExit;
  }
  const InputStamp inputAsOpened = StampOf(Files.input);
  if (!Import.lineageLinked && !CheckPlainNumbering()) {
    CheckIo(CloseTextInput(Files.input));
    return RefusedExit;
  }
  ProtectFromWriting(Import.inputName.View());
  ProtectFromWriting(Import.outputName.View());
  CheckIo(CreateReplacingOutput(Files.output, Import.outputName.View()));
  // A signal or a runtime error from here on removes this run's text files too.
  SetUnfinishedFilesRemover(RemoveUnfinishedTextFilesNow);
  Import.textFiles = 0;
  if (Import.lineageLinked) {
    // The character set, the note records and the numbers of the records are known before
    // the first line is converted; a file with more records of a kind than a KIN file can
    // number is refused before any file is written.
    const InputSurvey survey = SurveyInput();
    Import.charSet = survey.charSet;
    Import.gedcom7 = survey.gedcom7;
    Import.kept.firstSubmitter.Assign(survey.firstSubmitter.View());
    if (RecordsNoted(RecordKind::Individual) > RecordLimit) {
      Import.limitKind = RecordKind::Individual;
    } else if (RecordsNoted(RecordKind::Family) > RecordLimit) {
      Import.limitKind = RecordKind::Family;
    }
    if (Import.limitKind != RecordKind::None) {
      return RefuseOverLimit();
    }
  }

  Import.firstPass = true;
  WriteFirstPassTitle();
  ConvertPass();
  CloseTextFile();
  if (Import.limitKind != RecordKind::None) {
    return RefuseOverLimit();
  }
  const std::uint64_t firstPassEnd = TextOffset(Files.input);
  if (!InputUnchanged(Files.input, inputAsOpened)) {
    return RefuseChangedInput();
  }
  // The same open file from its start: a name that now points elsewhere cannot change it.
  CheckIo(RewindTextInput(Files.input));

  Import.firstPass = false;
  if (Import.lineageLinked) {
    CreateRecordsFile();
  }
  WriteSecondPassTitle();
  ConvertPass();
  if (TextOffset(Files.input) != firstPassEnd || !InputUnchanged(Files.input, inputAsOpened)) {
    return RefuseChangedInput();
  }
  CheckIo(CloseTextInput(Files.input));
  // The KIN file and its text files take their places in one step: a signal waits until they
  // all stand.
  BeginUninterrupted();
  int committed = CommitTextOutput(Files.output);
  if (committed == 0) {
    committed = CommitRecordsFile();
  }
  if (committed == 0) {
    committed = PutTextFilesInPlace();
  }
  EndUninterrupted();
  CheckIo(committed);
  WriteSummary();
  return ConvertedExit;
}

void CopyEmptyLine() {
  CopyUncountedLine({});
}

// A comment line is copied whole.
void CopyCommentLine() {
  CopyUncountedLine(Import.lineText.View());
}

void ShowInvalidLevel() {
  ShowLineError("Invalid level");
}

// What a line of each level character is given to, looked up rather than tested for.
using LineStep = void (*)();
constexpr std::array<LineStep, 256> LineSteps = [] {
  std::array<LineStep, 256> steps{};
  steps.fill(ShowInvalidLevel);
  steps[' '] = CopyEmptyLine;
  steps[static_cast<unsigned char>(CommentLevel)] = CopyCommentLine;
  steps['0'] = ImportLevel0;
  steps['1'] = ImportLevel1;
  steps['2'] = ImportLevel2;
  return steps;
}();

void DispatchLine() {
  LineSteps[static_cast<unsigned char>(Import.level)]();
}

void ClearRecordState() {
  Import.skipRecord = false;
  Import.inHeader = false;
  Import.isIndividual = false;
  Import.dropRecord = false;
  Import.levelOneWrote = false;
  Import.levelOneIllegal = false;
  Import.eventNoteMarker = {};
  Import.levelOneName = false;
  Import.nameSeen = false;
  Import.aliasSeen = false;
  Import.titleFromName.Clear();
  ClearLineageState();
  ClearKeptLines();
}

// A level-0 line ends the record before: its pending lines are written first.
void StartRecord() {
  if (Import.inHeader && Import.lineageLinked) {
    NameRecordsFile();
  }
  WritePendingFields();
  ClearRecordState();
}

// The line loop of a pass, one for each way of reading, so that a pass without /G tests
// for it on no line.
template <bool LineageLinked>
[[gnu::always_inline]] inline bool ReadLine() {
  return LineageLinked ? ReadLineageLineAsRead() || ReadOtherGedcomLine() : ReadPlainGedcomLine();
}

template <bool LineageLinked>
void ConvertLines() {
  while (!Import.done && ReadLine<LineageLinked>()) {
    if (Import.dropRecord && Import.level != '0') {
      CountDroppedRecordLine();
      continue;
    }
    if (Import.level == '0') {
      StartRecord();
      if (LineageLinked && TakeLineageRecordLine()) {
        continue;
      }
    }
    if (LineageLinked && Import.inHeader && Import.level != '0') {
      KeepHeaderLine();
    }
    if (Import.skipRecord) {
      if (LineageLinked && Import.level != '0') {
        KeepRecordLine();
      }
      // A submitter record is written back line by line; an empty line stays empty.
      if (Import.level == ' ') {
        CopyUncountedLine({});
      } else {
        EchoLine();
      }
      continue;
    }
    if (LineageLinked && TakeLineageLine()) {
      continue;
    }
    DispatchLine();
  }
}

}  // namespace

int RunKinmake() {
  ResetImportState();
  ResetDrives();
  GuardAgainstInterrupts();
  WriteBanner(GedToKinTitle);
  if (CommandLineTooLong()) {
    ConsoleWriteLine(CommandLineTooLongMessage);
    ReportFailure(CommandLineTooLongCause);
    return RefusedExit;
  }
  ReadSwitches();
  if (!Import.okToRun || !TakeFileNames()) {
    return RefusedExit;
  }
  CompleteFileNames();
  FindTextDirectory();
  ConsoleNewLine();
  ConsoleNewLine();
  if (!FileNamesAccepted()) {
    return RefusedExit;
  }
  if (!CheckInputExists(Import.inputName.View())) {
    return MissingInputExit;
  }
  if (!CheckNotSameFile(Import.inputName.View(), Import.outputName.View())) {
    return RefusedExit;
  }
  if (!FoldersFree()) {
    return RefusedExit;
  }
  const int exitCode = Convert();
  UnlockFolders();
  ClearProtectedFiles();
  return exitCode;
}

void ConvertPass() {
  Import.linesRead = 0;
  Import.linesWritten = 0;
  Import.persons = 0;
  Import.marriages = 0;
  Import.individualRecords = 0;
  Import.familyRecords = 0;
  Import.lineagePass = {};
  Import.done = false;
  Import.textOpen = false;
  ClearCarriedFields();
  // Both passes start from the same record state, so they see every line alike.
  ClearRecordState();
  Import.textFileName.Clear();
  Import.textFileKind = RecordKind::None;
  Import.droppedLines.fill(0);
  if (Import.lineageLinked) {
    StartJoinedLines(Import.joinedSource, Files.input, Import.charSet);
    ConvertLines<true>();
  } else {
    ConvertLines<false>();
  }
  if (!Import.done) {
    // A file that ends without a trailer still keeps the alias, note, file and footnote
    // lines of its last record; no trailer line is made up for it.
    WritePendingFields();
  }
}

}  // namespace kin::make
