#include "kinexpt/export_state.h"

#include <memory>

#include "platform/folder_locks.h"

namespace kin::expt {

ExportState Export;
ExportFiles Files;

void ResetExportState() {
  // Made again in place: assigning a new record would first build all of it on the stack.
  std::destroy_at(&Export);
  std::construct_at(&Export);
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

}  // namespace kin::expt
