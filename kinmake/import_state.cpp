#include "kinmake/import_state.h"

#include <memory>

#include "kinmake/note_records.h"
#include "kinmake/record_text_files.h"
#include "platform/folder_locks.h"

namespace kin::make {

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
  if (TextOutputOpen(Files.recordsFile)) {
    CloseTextOutput(Files.recordsFile);
  }
}

}  // namespace

void ResetImportState() {
  CloseLeftovers();
  // Value-initialised in place: the same as Import = ImportState{}, without a temporary of the
  // record's size (its joined line alone is 32 KiB) on the stack.
  std::destroy_at(&Import);
  std::construct_at(&Import);
  ResetNoteRecords();
  ForgetTextFilesAside();
  UnlockFolders();
  ClearProtectedFiles();
}

CreatedTextFiles& CreatedFilesOf(RecordKind kind) {
  return OfKind(kind, Import.createdIndividualFiles, Import.createdFamilyFiles);
}

CreatedTextFiles& CarryingFilesOf(RecordKind kind) {
  return OfKind(kind, Import.individualFilesCarrying, Import.familyFilesCarrying);
}

}  // namespace kin::make
