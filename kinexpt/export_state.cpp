/*
 * Holds the state and files shared by a whole run, and brings both back to a starting point before
 * the next.
 */
#include "kinexpt/export_state.h"

#include <algorithm>
#include <cstring>

#include "platform/folder_locks.h"

namespace kin::expt {

ExportState Export;
ExportFiles Files;

void ResetExportState() {
  // Assigns the base part alone, so marksEnd survives to tell ClearRecordMarks how far to clear.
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
  if (Files.keptFile.handle >= 0) {
    CloseTextInput(Files.keptFile);
  }
  // CheckAndConvert lets these go at its end, which a run ended by an exception never reaches.
  UnlockFolders();
  ClearProtectedFiles();
}

void SetRecordMark(IdentifierMarks& marks, std::uint32_t number) {
  marks.set(number);
  Export.marksEnd = std::max<std::uint32_t>(Export.marksEnd, number + 1);
}

void ClearRecordMarks() {
  // Rounds up to whole 64-bit words: a highest mark of 64 makes marksEnd 65, so two words (16
  // bytes) are cleared.
  const std::size_t bytes = (Export.marksEnd + 63) / 64 * sizeof(std::uint64_t);
  for (IdentifierMarks* marks :
       {&Export.leftOutIndividuals, &Export.leftOutFamilies, &Export.usedIndividuals,
        &Export.usedFamilies, &Export.writtenIndividuals, &Export.writtenFamilies,
        &Export.createdNoteFiles}) {
    std::memset(marks->words, 0, bytes);
  }
  Export.marksEnd = 0;
}

}  // namespace kin::expt
