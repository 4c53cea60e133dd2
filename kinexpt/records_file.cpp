/*
 * Copies the lines of a companion file into the GEDCOM output in two passes. A comment line
 * supplies the file's name, a search turns that into a full path, then one pass writes the header
 * block and the other what follows it. Both passes do nothing while the path in Export is empty,
 * so the name must be noted before the search, and the search must come before either pass. Each
 * pass opens the shared Files.keptFile afresh and reads from the top.
 */
#include "kinexpt/records_file.h"

#include <algorithm>
#include <cstring>

#include "common/bounded_text.h"
#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kept_store.h"
#include "kinexpt/text_file_notes.h"
#include "kinformat/kept_lines.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::expt {

namespace {

// A records file line holds a whole GEDCOM line, CONC joined: as much room as a record's
// kept lines have. A longer line is cut there, and the console says so.
inline constexpr std::string_view RecordsLineCutMessage = "A line of the records file was cut: ";
// Each line view points into this buffer, so it holds only until the next read.
char RecordsLine[KeptTextCapacity];

void ReportUnread() {
  ConsoleWrite(CouldNotReadMessage);
  ConsoleWriteLine(Export.recordsFileName);
  Export.recordsFileUnread = true;
}

bool OpenRecordsFile() {
  if (Export.recordsFilePath.Empty()) {
    return false;
  }
  if (OpenTextInput(Files.keptFile, Export.recordsFilePath.View()) != 0) {
    // With the path cleared, a later pass returns at the empty test and the failure is not
    // reported twice.
    Export.recordsFilePath.Clear();
    ReportUnread();
    return false;
  }
  Files.keptFile.longLinesInPieces = true;
  return true;
}

void CloseRecordsFile() {
  Files.keptFile.longLinesInPieces = false;
  CheckIo(CloseTextInput(Files.keptFile));
}

// The next line of the records file, joined from the pieces the reader gives of a long one;
// false at the end.
bool ReadRecordsLine(std::string_view& line) {
  std::size_t size = 0;
  bool cut = false;
  std::string_view piece;
  do {
    if (!ReadTextLineView(Files.keptFile, piece)) {
      if (size == 0) {
        return false;
      }
      break;
    }
    // With 10 bytes of room left, a piece of 25 gives 10 and marks the cut. Once the buffer is
    // full this is 0, but the remaining pieces are still read so that the next call starts on a
    // new line.
    const std::size_t take = std::min(piece.size(), sizeof RecordsLine - size);
    std::memcpy(RecordsLine + size, piece.data(), take);
    size += take;
    cut = cut || take < piece.size();
  } while (Files.keptFile.lineGoesOn);
  if (cut) {
    ConsoleWrite(RecordsLineCutMessage);
    ConsoleWriteLine(Export.recordsFileName);
  }
  line = std::string_view(RecordsLine, size);
  return true;
}

bool IsRecordLine(std::string_view line) {
  return !line.empty() && line[0] == '0';
}

}  // namespace

void NoteRecordsFileLine(std::string_view commentLine) {
  if (!Export.recordsFileName.Empty() || !commentLine.starts_with(RecordsFileLine)) {
    return;
  }
  // A name that is blank after trimming stays empty, so a later matching line can still supply
  // one.
  Export.recordsFileName = TrimmedView(commentLine.substr(RecordsFileLine.size()));
}

void FindRecordsFile() {
  Export.recordsFilePath.Clear();
  Export.recordsFileUnread = false;
  if (Export.recordsFileName.Empty()) {
    return;
  }
  Text besideKin = FolderOf(Export.inputName);
  if (!besideKin.Empty() && besideKin.Back() != '\\') {
    besideKin.Append('\\');
  }
  besideKin.Append(Export.recordsFileName);
  for (const Text& candidate :
       {FullPath(besideKin.View()), FullPath(Export.recordsFileName.View())}) {
    if (OpenTextInput(Files.keptFile, candidate.View()) != 0) {
      continue;
    }
    const bool regular = IsRegularFile(Files.keptFile);
    CheckIo(CloseTextInput(Files.keptFile));
    if (regular) {
      Export.recordsFilePath = candidate;
      return;
    }
  }
  ReportUnread();
}

void WriteRecordsFileHeader() {
  if (!OpenRecordsFile()) {
    return;
  }
  std::string_view line;
  if (ReadRecordsLine(line) && TrimmedView(line) == "0 HEAD") {
    while (ReadRecordsLine(line) && !IsRecordLine(line)) {
      if (!TrimmedView(line).empty()) {
        WriteKeptGedLine(line);
      }
    }
  }
  CloseRecordsFile();
}

void WriteRecordsFileRecords() {
  if (!OpenRecordsFile()) {
    return;
  }
  std::string_view line;
  bool inHeader = false;
  bool first = true;
  while (ReadRecordsLine(line)) {
    if (first) {
      first = false;
      // Without "0 HEAD" as first line the flag stays false and every nonblank line is written
      // here, the header pass having written none.
      inHeader = TrimmedView(line) == "0 HEAD";
      if (inHeader) {
        continue;
      }
    }
    if (inHeader && !IsRecordLine(line)) {
      continue;
    }
    inHeader = false;
    if (!TrimmedView(line).empty()) {
      WriteKeptGedLine(line);
    }
  }
  CloseRecordsFile();
}

}  // namespace kin::expt
