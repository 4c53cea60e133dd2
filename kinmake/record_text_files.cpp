#include "kinmake/record_text_files.h"

#include <cstdint>

#include "common/program_env.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kin_lines.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::make {

namespace {

// Takes the line into the field of the first prefix that it begins with and whose field is
// still empty; false when there is none.
bool TakeCarriedField(std::string_view line) {
  if (!MayCarryField(line)) {
    return false;
  }
  for (const CarriedPrefix& prefix : CarriedPrefixes) {
    Text& field = Carried(prefix.field);
    std::string_view rest;
    if (field.Empty() && MatchCarriedPrefix(line, prefix.prefix, rest)) {
      field.Assign(rest);
      return true;
    }
  }
  return false;
}

enum class ReadBack : std::uint8_t {
  Gone,         // the file is no longer there (removed by hand between the passes)
  CarriedOnly,  // every line of it was a carried field
  Notes,        // it holds notes besides
};

// The first lines of the record's text file, read back into the carried fields.
ReadBack ReadTextFileBack() {
  const int opened = OpenTextInput(Files.textReadBack, Import.textFileName.View());
  if (opened == FileNotFound) {
    return ReadBack::Gone;
  }
  CheckIo(opened);
  int lines = 0;
  int taken = 0;
  Text line;
  while (lines < CarriedLinesReadBack && ReadTextLine(Files.textReadBack, line)) {
    ++lines;
    taken += TakeCarriedField(line.View()) ? 1 : 0;
  }
  const bool carriedOnly = taken == lines && AtEndOfText(Files.textReadBack);
  CheckIo(CloseTextInput(Files.textReadBack));
  return carriedOnly ? ReadBack::CarriedOnly : ReadBack::Notes;
}

// The fields that are written when their record ends, in their order.
struct PendingField {
  std::string_view lineStart;
  CarriedField field;
};
constexpr PendingField PendingFields[] = {
    {AliasLine, CarriedField::Aka},
    {NoteLine, CarriedField::Note},
    {FileLine, CarriedField::File},
    {FootnoteLine, CarriedField::Foot},
};

// The record names its own text file, which holds its notes; when the notes came with a
// file name of their own, the new file takes the place of all the fields.
void KeepTextFile() {
  Text& file = Carried(CarriedField::File);
  if (!file.Empty()) {
    ClearCarriedFields();
  }
  file = Import.textFileName;
}

// A carried event note with no event line in its record would be lost with the file: the
// file then stays as if it held notes; otherwise it is deleted.
void SettleCarriedOnlyFile() {
  Import.textFileCarriedOnly = false;
  bool noteUnwritten = false;
  for (CarriedField field : {CarriedField::Birt, CarriedField::Chr, CarriedField::Deat,
                             CarriedField::Buri, CarriedField::Marr, CarriedField::Div}) {
    const bool written = (Import.eventNotesWritten >> static_cast<unsigned>(field)) & 1u;
    noteUnwritten = noteUnwritten || (!Carried(field).Empty() && !written);
  }
  if (noteUnwritten) {
    KeepTextFile();
    return;
  }
  CheckIo(DeleteFile(Import.textFileName.View()));
  CreatedFilesOf(Import.textFileKind).reset(Import.textFileNumber);
  --Import.textFiles;
}

}  // namespace

void WriteTextLine() {
  WriteRecordTextLine(TaggedLine(Import.level, Import.tag.View(), Import.value.View()));
}

void WriteRecordTextLine(std::string_view line) {
  if (!Import.firstPass || Import.textFileName.Empty()) {
    // Note lines before the first individual or family belong to no record text file.
    return;
  }
  if (!Import.textOpen) {
    // A record text file never replaces the GEDCOM file being read or the KIN file being
    // written, even when they bear its name or are its file under another name (the
    // platform refuses those): the run ends as for a file it may not write.
    const Text fullName = ExpandPath(Import.textFileName.View());
    if (fullName.View() == Import.inputName.View() || fullName.View() == Import.outputName.View()) {
      NoteFailedFile(fullName.View());
      RuntimeError(AccessDenied);
    }
    CheckIo(CreateTextOutput(Files.textFile, Import.textFileName.View()));
    Import.textOpen = true;
    Import.textLinesWritten = 0;
    ++Import.textFiles;
    CreatedFilesOf(Import.textFileKind).set(Import.textFileNumber);
  }
  WriteTextLine(Files.textFile, line);
  // The second pass looks for carried fields in the first lines only, as they read back:
  // a file none of whose first lines carries a field need not be read back.
  if (Import.textLinesWritten < CarriedLinesReadBack && CarriesField(line)) {
    CarryingFilesOf(Import.textFileKind).set(Import.textFileNumber);
  }
  ++Import.textLinesWritten;
}

void WriteRecordNoteLine(std::string_view marker, std::string_view text) {
  Text line(GedcomNoteLine);
  line.Append(marker);
  line.Append(text);
  WriteRecordTextLine(line);
}

void LoadCarriedFields() {
  if (Import.firstPass) {
    CloseTextFile();
    return;
  }
  ClearCarriedFields();
  // Only a file that this run's first pass wrote, and that is still there, is named, and
  // only one whose first lines may hold carried fields is read back.
  if (!CreatedFilesOf(Import.textFileKind).test(Import.textFileNumber)) {
    return;
  }
  if (!CarryingFilesOf(Import.textFileKind).test(Import.textFileNumber)) {
    if (FileExists(Import.textFileName.View())) {
      KeepTextFile();
    }
    return;
  }
  switch (ReadTextFileBack()) {
    case ReadBack::Gone:
      return;
    case ReadBack::CarriedOnly:
      // The file goes when the record ends, once its fields have found their lines.
      Import.textFileCarriedOnly = true;
      return;
    case ReadBack::Notes:
      KeepTextFile();
      return;
  }
}

void ClearCarriedFields() {
  Import.textFileCarriedOnly = false;
  Import.eventNotesWritten = 0;
  for (Text& field : Import.carriedFields) {
    field.Clear();
  }
}

void WritePendingFields() {
  if (Import.textFileCarriedOnly) {
    SettleCarriedOnlyFile();
  }
  for (const PendingField& pending : PendingFields) {
    Text& value = Carried(pending.field);
    WriteFieldLine(pending.lineStart, value.View());
    value.Clear();
  }
}

void CloseTextFile() {
  if (Import.textOpen) {
    CheckIo(CloseTextOutput(Files.textFile));
  }
  Import.textOpen = false;
}

}  // namespace kin::make
