#include "kinexpt/note_files.h"

#include <algorithm>
#include <cstring>

#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/text_file_notes.h"
#include "kinformat/carried_fields.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::expt {

namespace {

constexpr std::string_view LineEnd = "\r\n";

void AppendToBuffer(std::string_view bytes) {
  std::memcpy(Files.noteBuffer + Export.noteBytes, bytes.data(), bytes.size());
  Export.noteBytes += bytes.size();
}

// Creates the note file and writes the lines collected in memory into it.
void SpillNotes() {
  CheckIo(CreateTextOutput(Files.notesOut, NoteFileName));
  CheckIo(IdentifyTextOutput(Files.notesOut, Export.noteFile));
  if (Export.noteBytes > 0) {
    WriteTextBytes(Files.notesOut, std::string_view(Files.noteBuffer, Export.noteBytes));
  }
  Export.notesSpilled = true;
}

void WriteNote(std::string_view marker, std::string_view value) {
  const Text noteText = CarriedNoteText(marker, value, Export.tagPrefixOn);
  if (!Export.noteOpen) {
    Export.noteOpen = true;
    Export.notesSpilled = false;
    Export.noteBytes = 0;
  }
  // "1 NOTE " stands in front of up to 255 characters of marker and value.
  const std::size_t lineSize = GedcomNoteLine.size() + noteText.Size() + LineEnd.size();
  if (!Export.notesSpilled && Export.noteBytes + lineSize > NoteBufferSize) {
    SpillNotes();
  }
  if (Export.notesSpilled) {
    WriteTextBytes(Files.notesOut, GedcomNoteLine);
    WriteTextLine(Files.notesOut, noteText);
    return;
  }
  AppendToBuffer(GedcomNoteLine);
  if (!noteText.Empty()) {
    AppendToBuffer(noteText);
  }
  AppendToBuffer(LineEnd);
}

// Each line as the note file gives it back: at most 255 characters of it.
void CopyBufferToOutput() {
  std::string_view notes(Files.noteBuffer, Export.noteBytes);
  while (!notes.empty()) {
    const std::size_t end = notes.find(LineEnd);
    WriteGedLine(notes.substr(0, std::min<std::size_t>(end, Text::Capacity)));
    notes.remove_prefix(end + LineEnd.size());
  }
}

// The note file stands in the current folder from its first line to its reading: another
// program could put a link, a FIFO or a file of its own at the name by then. Only the file
// this run wrote is read back; anything else ends the run with access denied, unread.
void OpenNoteFile() {
  CheckIo(OpenOwnTextInput(Files.notesIn, NoteFileName, Export.noteFile));
}

void CopyFileToOutput() {
  OpenNoteFile();
  Text line;
  while (ReadTextLine(Files.notesIn, line)) {
    WriteGedLine(line);
  }
  CheckIo(CloseTextInput(Files.notesIn));
}

// The note file's bytes as they stand into the marriage note file; false when that could not
// be written whole.
bool CopyFileToMarriageFile(std::string_view fileName) {
  OpenNoteFile();
  ByteFile marriageFile;
  bool written = CreateByteOutput(marriageFile, fileName) == 0;
  std::string_view block;
  while (written && ReadTextBlock(Files.notesIn, block)) {
    written = WriteBytes(marriageFile, block.data(), block.size()) == block.size();
  }
  if (CloseByteFile(marriageFile) != 0) {
    written = false;
  }
  CheckIo(CloseTextInput(Files.notesIn));
  return written;
}

// A family's notes go to the file named after it: from memory, or from the note file when
// they outgrew memory.
void WriteMarriageFile() {
  Text fileName(Export.recordId);
  fileName.Append(MarriageNoteExtension);
  const bool written =
      Export.notesSpilled
          ? CopyFileToMarriageFile(fileName)
          : WriteWholeFile(fileName, std::string_view(Files.noteBuffer, Export.noteBytes));
  if (written) {
    ++Export.marriageNoteFiles;
    SetRecordMark(Export.createdNoteFiles, Export.recordNumber);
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
  // A lineage-linked output takes the record's text file at its end.
  if (Export.textFilePending) {
    Export.textFilePending = false;
    WriteTextFileNotes(Export.textFileName);
  }
  if (!Export.noteOpen) {
    return;
  }
  Export.noteOpen = false;
  // Lines collected before the first individual or family (in the header) have no record
  // file of their own: they close the header record in the output, also when a record line
  // reported as invalid stood before them.
  // A lineage-linked output keeps a family's notes in its record too.
  const bool intoOutput = Export.isIndividual || !Export.isFamily || WritingLineage();
  if (!Export.notesSpilled) {
    if (intoOutput) {
      CopyBufferToOutput();
    } else {
      WriteMarriageFile();
    }
    return;
  }
  CheckIo(CloseTextOutput(Files.notesOut));
  if (intoOutput) {
    CopyFileToOutput();
  } else {
    WriteMarriageFile();
  }
  Export.notesSpilled = false;
}

void DeleteMarriageNoteFiles() {
  for (std::size_t number = Export.createdNoteFiles.NextMarked(0);
       number < IdentifierMarks::Numbers; number = Export.createdNoteFiles.NextMarked(number + 1)) {
    Text fileName("@F");
    fileName.Append(DecimalText(static_cast<std::uint32_t>(number)).View());
    fileName.Append('@');
    fileName.Append(MarriageNoteExtension);
    DeleteFile(fileName.View());
  }
  Export.createdNoteFiles.reset();
}

void DeleteNoteFile() {
  if (Export.noteOpen && Export.notesSpilled) {
    CheckIo(CloseTextOutput(Files.notesOut));
  }
  Export.noteOpen = false;
  Export.notesSpilled = false;
  if (FileExists(NoteFileName)) {
    CheckIo(DeleteFile(NoteFileName));
  }
}

}  // namespace kin::expt
