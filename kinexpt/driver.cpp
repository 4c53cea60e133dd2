#include "kinexpt/driver.h"

#include "common/banner.h"
#include "common/bounded_text.h"
#include "common/exit_status.h"
#include "common/messages.h"
#include "common/program_env.h"
#include "common/run_checks.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kept_record.h"
#include "kinexpt/kin_reader.h"
#include "kinexpt/left_out.h"
#include "kinexpt/level2_lines.h"
#include "kinexpt/lineage_header.h"
#include "kinexpt/note_files.h"
#include "kinexpt/places.h"
#include "kinexpt/records.h"
#include "kinexpt/records_file.h"
#include "kinexpt/skipped.h"
#include "kinformat/carried_fields.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/drive_table.h"
#include "platform/files.h"
#include "platform/folder_locks.h"
#include "platform/interrupts.h"
#include "platform/runtime_error.h"

namespace kin::expt {

namespace {

// Each destination switch overwrites the one before it, so /B /G ends as LineageDestination and /G
// /P as PafDestination.
void ReadSwitches() {
  Export.okToRun = true;
  Export.tagPrefixOn = true;
  Export.destination = PafDestination;
  for (std::uint8_t k = 1; k <= SwitchCount(); ++k) {
    const char letter = SwitchLetter(k);
    switch (UpperChar(letter)) {
      case 'N':
        Export.tagPrefixOn = false;
        break;
      case 'B':
        Export.destination = BroskeepDestination;
        break;
      case 'P':
        Export.destination = PafDestination;
        break;
      case 'G':
        Export.destination = LineageDestination;
        break;
      default:
        // The flag is passed before it is cleared, so the call receives true for the first unknown
        // switch and false for later ones. The loop goes on, and each unknown switch is shown.
        ShowUnknownSwitch(letter, Export.okToRun);
        Export.okToRun = false;
        break;
    }
  }
}

// False when too many names were given.
bool TakeFileNames() {
  FileNamesGiven names;
  if (!ReadFileNames({InputPrompt, OutputPrompt, UsageMessage}, names)) {
    return false;
  }
  Export.inputName = names.inputName;
  Export.outputName = names.outputName;
  // The cut flags travel beside the names because CompleteNames changes the names before
  // CheckFileNames looks at both.
  Export.inputNameCut = names.inputNameCut;
  Export.outputNameCut = names.outputNameCut;
  return true;
}

bool HasDot(std::string_view name) {
  return name.find('.') != std::string_view::npos;
}

// The output name is derived before .KIN is added: input FAMILY with no output name gives a stem
// without a dot, which then receives .GED. An output name the user gave is expanded only at the
// end, together with the input's second expansion.
void CompleteNames() {
  Export.inputName = ExpandPath(Export.inputName);
  if (Export.outputName.Empty()) {
    // Everything before the first "." of the expanded input, which may be in a directory.
    Export.outputName = NthWordView(1, Export.inputName, CharSet("."));
  }
  if (!HasDot(Export.inputName)) {
    Export.inputName.Append(KinExtension);
  }
  if (!HasDot(Export.outputName)) {
    Export.outputName.Append(GedExtension);
  }
  Export.inputName = ExpandPath(Export.inputName);
  Export.outputName = ExpandPath(Export.outputName);
}

// Every record line first writes what the record before it left pending.
void ConvertRecordLine() {
  Export.skipRecord = false;
  Export.invalidRecord = false;
  Export.invalidField = false;
  Export.leftOutRecord = false;
  Export.eventOpen = false;
  EndSubmitter();
  WritePendingName();
  WritePendingPlace();
  FlushRecordNotes();
  EndKeptRecord();
  if (Export.tag == "TRLR") {
    Export.done = true;
  }
  ConvertLevel0();
}

// The lines of a record that is left out are not written; its deletion mark still counts.
void CountLeftOutLine() {
  if (Export.level != '1' || Export.tag != DeletedMarker) {
    return;
  }
  // A deletion mark does not say what it belongs to, so the kind of the current record picks the
  // counter.
  if (Export.isIndividual) {
    ++Export.deletedPersons;
  } else {
    ++Export.deletedMarriages;
  }
}

void DispatchLine() {
  switch (Export.level) {
    case '*':
      return;
    case '0':
      ConvertRecordLine();
      return;
    case '1':
    case '2':
      // The order of these tests matters: a left-out record hides its lines whatever the other
      // flags say, and a skipped record is echoed or treated as a submitter before invalidity is
      // considered.
      if (Export.leftOutRecord) {
        CountLeftOutLine();
      } else if (Export.skipRecord && WritingLineage()) {
        ConvertSubmitterLine();
      } else if (Export.skipRecord) {
        EchoLine();
      } else if (Export.invalidRecord) {
        ReportSkipped(InInvalidRecordMessage);
      } else if (Export.level == '1') {
        // A place is built from level 2 lines, so the next level 1 line closes it. The name is the
        // reverse: it is built from level 1 lines and must be out before a level 2 line is
        // written.
        WritePendingPlace();
        ConvertLevel1();
      } else {
        WritePendingName();
        ConvertLevel2();
      }
      return;
    default:
      ReportSkipped(InvalidLevelMessage);
      return;
  }
}

void ConvertLines() {
  while (!Export.done) {
    const LineRead read = ReadKinLine();
    if (read == LineRead::End) {
      break;
    }
    if (read == LineRead::Split) {
      DispatchLine();
    }
  }
  // A file cut off before its trailer still gets the name, place and notes of its last
  // record.
  if (!Export.done) {
    EndSubmitter();
    WritePendingName();
    WritePendingPlace();
    FlushRecordNotes();
    EndKeptRecord();
    // A lineage-linked file is whole also when the KIN file is cut off.
    if (WritingLineage() && !Export.beyondLimit) {
      WriteLineageHeader();
      WriteMissingSubmitter();
      WriteRecordsFileRecords();
      WriteGedLine("0 TRLR");
    }
  }
}

// Continues the count on the same line, as in "Persons: 12, 1 was flagged as deleted in the KIN
// file"; zero adds nothing.
void WriteDeletedTail(std::uint16_t deleted) {
  if (deleted == 0) {
    return;
  }
  ConsoleWrite(", ");
  ConsoleWriteNumber(deleted);
  ConsoleWrite(deleted == 1 ? " was" : " were");
  ConsoleWrite(" flagged as deleted in the KIN file");
}

void WriteSummary() {
  ConsoleWrite("     Read: ");
  ConsoleWriteNumber(Export.linesRead);
  ConsoleWrite(" lines in: ");
  ConsoleWriteLine(Export.inputName);
  ConsoleWrite("    Wrote: ");
  ConsoleWriteNumber(Export.linesWritten);
  ConsoleWrite(" lines in: ");
  ConsoleWriteLine(Export.outputName);
  ConsoleWrite("  Persons: ");
  ConsoleWriteNumber(Export.persons);
  WriteDeletedTail(Export.deletedPersons);
  ConsoleNewLine();
  ConsoleWrite("Marriages: ");
  ConsoleWriteNumber(Export.marriages);
  WriteDeletedTail(Export.deletedMarriages);
  ConsoleNewLine();
  if (WritingLineage()) {
    ConsoleWrite(" Left out: ");
    ConsoleWriteNumber(Export.leftOutPersons);
    ConsoleWrite(Export.leftOutPersons == 1 ? " person, " : " persons, ");
    ConsoleWriteNumber(Export.leftOutMarriages);
    ConsoleWrite(Export.leftOutMarriages == 1 ? " marriage" : " marriages");
    ConsoleWriteLine(" (placeholders and records flagged as deleted)");
  }
  if (Export.marriageNoteFiles != 0) {
    ConsoleNewLine();
    ConsoleNewLine();
    ConsoleWrite("Marriage NOTE files written: ");
    ConsoleWriteNumber(Export.marriageNoteFiles);
    ConsoleNewLine();
  }
}

// A record number that has no identifier of its own: nothing of this run stays, the earlier
// GEDCOM file is kept.
int RefuseOverLimit() {
  CloseTextOutput(Files.output);
  CheckIo(CloseTextInput(Files.input));
  DeleteNoteFile();
  DeleteMarriageNoteFiles();
  ConsoleNewLine();
  ConsoleWrite(Export.belowLimit ? RecordNumberBelowMessage : RecordNumberLimitMessage);
  ConsoleWriteLine(Export.limitNumber);
  ReportFileFailure(Export.inputName, Export.belowLimit ? "a record number below -1"
                                                        : "a record number beyond 65535");
  return RefusedExit;
}

// A converted file that lacks the notes of text files that could not be read is no whole
// conversion: the exit status and a line on standard error say so.
int NotesMissingExitOrNot() {
  if (Export.unreadTextFiles == 0 && Export.recordsFileUnread) {
    ReportFileFailure(Export.outputName,
                      "the records file could not be read: its records are missing");
    return NotesMissingExit;
  }
  if (Export.unreadTextFiles == 0) {
    return ConvertedExit;
  }
  Text cause(DecimalText(Export.unreadTextFiles).View());
  cause.Append(Export.unreadTextFiles == 1
                   ? " record text file could not be read: its notes are missing"
                   : " record text files could not be read: their notes are missing");
  ReportFileFailure(Export.outputName, cause.View());
  return NotesMissingExit;
}

// The GEDCOM file takes its place only when the whole KIN file was converted.
int Convert() {
  CheckIo(OpenRunInput(Files.input, Export.inputName));
  if (!CheckInputReadable(Files.input, Export.inputName)) {
    return RefusedExit;
  }
  ProtectFromWriting(Export.inputName);
  ProtectFromWriting(Export.outputName);
  ConsoleWrite("Converting: ");
  ConsoleWrite(Export.inputName);
  ConsoleWrite(" to: ");
  ConsoleWriteLine(Export.outputName);
  ConsoleNewLine();
  ConsoleWriteLine("Please stand-by...");
  ConsoleNewLine();
  CheckIo(CreateReplacingOutput(Files.output, Export.outputName));
  SetScratchFile(NoteFileName);
  if (WritingLineage()) {
    FindLeftOutRecords();
    FindRecordsFile();
  }
  ConvertLines();
  if (Export.beyondLimit) {
    return RefuseOverLimit();
  }
  CheckIo(CommitTextOutput(Files.output));
  CheckIo(CloseTextInput(Files.input));
  DeleteNoteFile();
  WriteSummary();
  return NotesMissingExitOrNot();
}

// The names must name the files meant, the input must be there and be another file than the
// output, and no other run may write in the GEDCOM file's folder or the current folder.
int CheckAndConvert() {
  if (!CheckFileNames(
          {{Export.inputName, Export.inputNameCut}, {Export.outputName, Export.outputNameCut}})) {
    return RefusedExit;
  }
  if (!CheckInputExists(Export.inputName)) {
    return MissingInputExit;
  }
  if (!CheckNotSameFile(Export.inputName, Export.outputName)) {
    return RefusedExit;
  }
  // The current folder is checked too because marriage note files go there, even when the GEDCOM
  // file goes elsewhere.
  if (!CheckFoldersFree({FolderOf(Export.outputName).View(), FullPath(".").View()})) {
    return RefusedExit;
  }
  const int exitCode = Convert();
  // Reached after a refusal inside Convert as well as after success. A runtime error handler that
  // throws bypasses these lines, so such a caller must release the locks and protected names
  // itself.
  SetScratchFile({});
  UnlockFolders();
  ClearProtectedFiles();
  return exitCode;
}

}  // namespace

int RunKinexpt() {
  ResetDrives();
  ResetExportState();
  GuardAgainstInterrupts();
  WriteBanner(KinToGedTitle);
  // Stays in force for an overlong command line, an unknown switch or too many names.
  int exitCode = RefusedExit;
  if (CommandLineTooLong()) {
    ConsoleWriteLine(CommandLineTooLongMessage);
    ReportFailure(CommandLineTooLongCause);
  } else {
    ReadSwitches();
    // An unknown switch short-circuits here, so the user is not asked for file names first.
    if (Export.okToRun && TakeFileNames()) {
      CompleteNames();
      ConsoleNewLine();
      ConsoleNewLine();
      exitCode = CheckAndConvert();
    }
  }
  ConsoleNewLine();
  return exitCode;
}

}  // namespace kin::expt
