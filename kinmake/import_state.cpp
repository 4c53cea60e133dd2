#include "kinmake/import_state.h"

#include "kinmake/note_records.h"
#include "platform/folder_locks.h"

namespace kin {

ImportState Import;
ImportFiles Files;

namespace {

// The marks of a kind of record. Only a record text file asks, and it is named together with
// its kind, an individual or a family.
CreatedTextFiles& OfKind(RecordKind kind, CreatedTextFiles& individuals,
                         CreatedTextFiles& families) {
  return kind == RecordKind::Family ? families : individuals;
}

void CloseLeftovers() {
  if (Files.input.handle >= 0) {
    CloseTextInput(Files.input);
  }
  if (Files.textReadBack.handle >= 0) {
    CloseTextInput(Files.textReadBack);
  }
  if (TextOutputOpen(Files.output)) {
    CloseTextOutput(Files.output);
  }
  if (TextOutputOpen(Files.textFile)) {
    CloseTextOutput(Files.textFile);
  }
}

}  // namespace

void ResetImportState() {
  CloseLeftovers();
  ImportState& s = Import;
  s.okToRun = false;
  s.lineageLinked = false;
  s.inputName.Clear();
  s.outputName.Clear();
  s.textDirectory.Clear();
  s.inputNameCut = false;
  s.outputNameCut = false;
  s.lineText.Clear();
  s.level = ' ';
  s.tag.Clear();
  s.value.Clear();
  s.referenceNumber = -1;
  s.inHeader = false;
  s.isIndividual = false;
  s.skipRecord = false;
  s.dropRecord = false;
  s.done = false;
  s.levelOneWrote = false;
  s.levelOneIllegal = false;
  s.eventNoteMarker = {};
  s.levelOneName = false;
  s.nameSeen = false;
  s.lineNumber = 0;
  s.joinedSource = JoinedLineSource{};
  s.joinedLine.size = 0;
  s.wholeValue = {};
  s.charSet = GedcomCharSet::Cp437;
  s.noteLevel = 0;
  s.noteTarget = NoteTarget::None;
  s.droppedLevel = 0;
  s.droppedKind = DroppedKind::None;
  s.droppedRecordKind = DroppedKind::None;
  s.droppedLines.fill(0);
  s.noteRecordsSeen = false;
  s.kinLinesHanded = 0;
  s.firstPass = false;
  s.textFileName.Clear();
  s.textFileKind = RecordKind::None;
  s.textFileNumber = 0;
  s.textOpen = false;
  s.textFileCarriedOnly = false;
  s.eventNotesWritten = 0;
  for (Text& field : s.carriedFields) {
    field.Clear();
  }
  s.createdIndividualFiles.reset();
  s.createdFamilyFiles.reset();
  s.individualFilesCarrying.reset();
  s.familyFilesCarrying.reset();
  s.textLinesWritten = 0;
  s.linesRead = 0;
  s.linesWritten = 0;
  s.persons = 0;
  s.marriages = 0;
  s.textFiles = 0;
  s.individualRecords = 0;
  s.familyRecords = 0;
  s.limitKind = RecordKind::None;
  ResetNoteRecords();
  UnlockFolders();
  ClearProtectedFiles();
}

CreatedTextFiles& CreatedFilesOf(RecordKind kind) {
  return OfKind(kind, Import.createdIndividualFiles, Import.createdFamilyFiles);
}

CreatedTextFiles& CarryingFilesOf(RecordKind kind) {
  return OfKind(kind, Import.individualFilesCarrying, Import.familyFilesCarrying);
}

}  // namespace kin
