/*
 * Gathers the note lines of the current record in one temporary text file and moves them out when
 * the record ends. The first note creates the file and sets Export.noteOpen; FlushRecordNotes
 * closes it and either replays it into the GEDCOM output or copies it to a file named after the
 * record. DeleteNoteFile belongs at the end of the run, since it drops lines not yet flushed.
 */
#include "kinexpt/notes.h"

#include "common/program_env.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinformat/carried_fields.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin {

namespace {

void WriteNote(std::string_view marker, std::string_view value) {
  const Text noteText = CarriedNoteText(marker, value, Export.tagPrefixOn);
  if (!Export.noteOpen) {
    CheckIo(CreateTextOutput(Files.notesOut, NoteFileName));
    Export.noteOpen = true;
  }
  // "1 NOTE " stands in front of up to 255 characters of marker and value.
  WriteTextBytes(Files.notesOut, GedcomNoteLine);
  WriteTextLine(Files.notesOut, noteText);
}

void CopyNotesToOutput() {
  CheckIo(OpenTextInput(Files.notesIn, NoteFileName));
  Text line;
  while (ReadTextLine(Files.notesIn, line)) {
    WriteGedLine(line);
  }
  CheckIo(CloseTextInput(Files.notesIn));
}

void CopyNotesToMarriageFile() {
  Text fileName(Export.recordId);
  fileName.Append(MarriageNoteExtension);
  // A failed copy is reported and the run goes on; the counter covers only copies that succeeded.
  if (CopyFile(NoteFileName, fileName)) {
    ++Export.marriageNoteFiles;
  } else {
    ConsoleWrite(CouldNotWriteMessage);
    ConsoleWriteLine(fileName);
  }
}

}  // namespace

void WriteNoteLine(std::string_view marker) {
  WriteNote(marker, Export.value);
}

void WriteFileNote() {
  if (Export.destination == BroskeepDestination) {
    WriteNote({}, FileFormValue(Export.value));
  } else {
    // The line's own tag serves as marker, so one call handles different tags.
    WriteNote(Export.tag, Export.value);
  }
}

void WriteDeletedNote() {
  if (Export.isIndividual) {
    ++Export.deletedPersons;
  } else {
    ++Export.deletedMarriages;
  }
  WriteNote(DeletedMarker, DeletedRecordText);
}

void FlushRecordNotes() {
  if (!Export.noteOpen) {
    return;
  }
  // The branches below read the file again by name, so it must be closed first.
  CheckIo(CloseTextOutput(Files.notesOut));
  Export.noteOpen = false;
  // Lines collected before the first record (in the header) have no record file of their
  // own: they close the header record in the output.
  if (Export.isIndividual || Export.recordId.Empty()) {
    CopyNotesToOutput();
  } else {
    CopyNotesToMarriageFile();
  }
}

void DeleteNoteFile() {
  if (Export.noteOpen) {
    CheckIo(CloseTextOutput(Files.notesOut));
    Export.noteOpen = false;
  }
  if (FileExists(NoteFileName)) {
    CheckIo(DeleteFile(NoteFileName));
  }
}

}  // namespace kin
