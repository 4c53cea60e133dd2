#include "kinexpt/driver.h"

#include "common/banner.h"
#include "common/bounded_text.h"
#include "common/messages.h"
#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kin_reader.h"
#include "kinexpt/notes.h"
#include "kinexpt/places.h"
#include "kinexpt/records.h"
#include "kinexpt/skipped.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin {

namespace {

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
      default:
        ConsoleWrite(UnknownSwitchMessage);
        ConsoleWrite("\"/");
        ConsoleWrite(letter);
        ConsoleWrite('"');
        ConsoleNewLine();
        Export.okToRun = false;
        break;
    }
  }
}

// False when too many names were given.
bool TakeFileNames() {
  switch (ParamWordCount()) {
    case 0:
      ConsoleWrite(InputPrompt);
      Export.inputName = KeyboardReadLine();
      ConsoleWrite(OutputPrompt);
      Export.outputName = KeyboardReadLine();
      return true;
    case 1:
      Export.inputName = ParamWord(1);
      Export.outputName.Clear();
      return true;
    case 2:
      Export.inputName = ParamWord(1);
      Export.outputName = ParamWord(2);
      return true;
    default:
      ConsoleWriteLine(UsageMessage);
      return false;
  }
}

bool HasDot(std::string_view name) {
  return name.find('.') != std::string_view::npos;
}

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
  WritePendingName();
  WritePendingPlace();
  FlushRecordNotes();
  if (Export.tag == "TRLR") {
    Export.done = true;
  }
  ConvertLevel0();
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
      if (Export.skipRecord) {
        EchoLine();
      } else if (Export.invalidRecord) {
        ReportSkipped(InInvalidRecordMessage);
      } else if (Export.level == '1') {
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
  std::string_view lineRead;
  while (!Export.done && ReadTextLineView(Files.input, lineRead)) {
    ++Export.linesRead;
    ConsoleCounter("LINE: ", Export.linesRead);
    const std::string_view line = TrimmedView(lineRead);
    if (line.empty()) {
      continue;
    }
    SplitKinLine(line);
    DispatchLine();
  }
  // A file cut off before its trailer still gets the name, place and notes of its last
  // record.
  if (!Export.done) {
    WritePendingName();
    WritePendingPlace();
    FlushRecordNotes();
  }
}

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
  if (Export.marriageNoteFiles != 0) {
    ConsoleNewLine();
    ConsoleNewLine();
    ConsoleWrite("Marriage NOTE files written: ");
    ConsoleWriteNumber(Export.marriageNoteFiles);
    ConsoleNewLine();
  }
}

void Convert() {
  CheckIo(OpenTextInput(Files.input, Export.inputName));
  if (StartsWithUtf16Mark(Files.input)) {
    ConsoleWriteLine(Utf16InputMessage);
    CheckIo(CloseTextInput(Files.input));
    return;
  }
  ConsoleWrite("Converting: ");
  ConsoleWrite(Export.inputName);
  ConsoleWrite(" to: ");
  ConsoleWriteLine(Export.outputName);
  ConsoleNewLine();
  ConsoleWriteLine("Please stand-by...");
  ConsoleNewLine();
  CheckIo(CreateTextOutput(Files.output, Export.outputName));
  ConvertLines();
  CheckIo(CloseTextOutput(Files.output));
  CheckIo(CloseTextInput(Files.input));
  DeleteNoteFile();
  WriteSummary();
}

}  // namespace

int RunKinexpt() {
  ResetDrives();
  ResetExport();
  WriteBanner(KinToGedTitle);
  if (CommandLineTooLong()) {
    ConsoleWriteLine(CommandLineTooLongMessage);
  } else {
    ReadSwitches();
    if (Export.okToRun && TakeFileNames()) {
      CompleteNames();
      ConsoleNewLine();
      ConsoleNewLine();
      if (!FileExists(Export.inputName)) {
        ConsoleWrite(CouldNotFindMessage);
        ConsoleWriteLine(Export.inputName);
      } else if (SameFile(Export.inputName, Export.outputName)) {
        ConsoleWriteLine(SameFileMessage);
      } else {
        Convert();
      }
    }
  }
  ConsoleNewLine();
  return 0;
}

}  // namespace kin
