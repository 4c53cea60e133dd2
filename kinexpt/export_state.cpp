#include "kinexpt/export_state.h"

#include "platform/folder_locks.h"

namespace kin::expt {

ExportState Export;
ExportFiles Files;

void ResetExportState() {
  static_cast<ExportFields&>(Export) = ExportFields{};
  ClearRecordMarks();
  // A run broken off by a file error inside one process (a fuzzer) leaves files open.
  if (Files.input.handle >= 0) {
    CloseTextInput(Files.input);
  }
  if (Files.output.handle >= 0) {
    CloseTextOutput(Files.output);
  }
  if (Files.notesOut.handle >= 0) {
    CloseTextOutput(Files.notesOut);
  }
  if (Files.notesIn.handle >= 0) {
    CloseTextInput(Files.notesIn);
  }
  if (Files.textFile.handle >= 0) {
    CloseTextInput(Files.textFile);
  }
  UnlockFolders();
  ClearProtectedFiles();
}

void ClearRecordMarks() {
  if (!Export.marksInUse) {
    return;
  }
  Export.leftOutIndividuals.reset();
  Export.leftOutFamilies.reset();
  Export.usedIndividuals.reset();
  Export.usedFamilies.reset();
  Export.writtenIndividuals.reset();
  Export.writtenFamilies.reset();
  Export.createdNoteFiles.reset();
  Export.marksInUse = false;
}

}  // namespace kin::expt
